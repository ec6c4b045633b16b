/*
 * Turns the backend's settings into a plain value object and translates place types to and from
 * their wire names. Both name lookups scan one constant table, so the two directions cannot
 * disagree on spelling, and the table's row order decides which name a shared number gets. The
 * settings path is a short chain: the file is loaded as JSON, then its members are copied one by
 * one into strings, with empty text standing for what is missing. Nothing is cached or shared
 * besides the constant table, so the functions can be called in any order.
 */
#include "services/BackendConfig.h"

#include "services/ServiceSettings.h"

#include <array>

namespace ghostline {

namespace {

// One row of the table below. The unqualified PlaceType comes from the alias at the end of the
// header, not from the enum's own scope.
struct NamedType {
    // Not unique across rows: the rows for AdministrativeAreaLevel3, 4 and 5 hold the same value,
    // 1003.
    PlaceType type;
    // A view of a string literal, which lives as long as the program, so lookups can hand it out
    // without copying.
    std::string_view name;
};

// In numeric order; where members share a value, the first one names it on the wire.
constexpr NamedType kPlaceTypes[] = {
    {PlaceType::Other, "Other"},
    {PlaceType::Accounting, "Accounting"},
    {PlaceType::Airport, "Airport"},
    {PlaceType::AmusementPark, "AmusementPark"},
    {PlaceType::Aquarium, "Aquarium"},
    {PlaceType::ArtGallery, "ArtGallery"},
    {PlaceType::Atm, "Atm"},
    {PlaceType::Bakery, "Bakery"},
    {PlaceType::Bank, "Bank"},
    {PlaceType::Bar, "Bar"},
    {PlaceType::BeautySalon, "BeautySalon"},
    {PlaceType::BicycleStore, "BicycleStore"},
    {PlaceType::book_store, "book_store"},
    {PlaceType::BowlingAlley, "BowlingAlley"},
    {PlaceType::BusStation, "BusStation"},
    {PlaceType::Cafe, "Cafe"},
    {PlaceType::Campground, "Campground"},
    {PlaceType::CarDealer, "CarDealer"},
    {PlaceType::CarRental, "CarRental"},
    {PlaceType::CarRepair, "CarRepair"},
    {PlaceType::CarWash, "CarWash"},
    {PlaceType::Casino, "Casino"},
    {PlaceType::Cemetery, "Cemetery"},
    {PlaceType::Church, "Church"},
    {PlaceType::CityHall, "CityHall"},
    {PlaceType::ClothingStore, "ClothingStore"},
    {PlaceType::ConvenienceStore, "ConvenienceStore"},
    {PlaceType::Courthouse, "Courthouse"},
    {PlaceType::Dentist, "Dentist"},
    {PlaceType::DepartmentStore, "DepartmentStore"},
    {PlaceType::Doctor, "Doctor"},
    {PlaceType::Electrician, "Electrician"},
    {PlaceType::ElectronicsStore, "ElectronicsStore"},
    {PlaceType::Embassy, "Embassy"},
    {PlaceType::Establishment, "Establishment"},
    {PlaceType::Finance, "Finance"},
    {PlaceType::FireStation, "FireStation"},
    {PlaceType::Florist, "Florist"},
    {PlaceType::Food, "Food"},
    {PlaceType::FuneralHome, "FuneralHome"},
    {PlaceType::FurnitureStore, "FurnitureStore"},
    {PlaceType::GasStation, "GasStation"},
    {PlaceType::GeneralContractor, "GeneralContractor"},
    {PlaceType::GroceryOrSupermarket, "GroceryOrSupermarket"},
    {PlaceType::Gym, "Gym"},
    {PlaceType::HairCare, "HairCare"},
    {PlaceType::HardwareStore, "HardwareStore"},
    {PlaceType::Health, "Health"},
    {PlaceType::HinduTemple, "HinduTemple"},
    {PlaceType::HomeGoodsStore, "HomeGoodsStore"},
    {PlaceType::Hospital, "Hospital"},
    {PlaceType::InsuranceAgency, "InsuranceAgency"},
    {PlaceType::JewelryStore, "JewelryStore"},
    {PlaceType::Laundry, "Laundry"},
    {PlaceType::Lawyer, "Lawyer"},
    {PlaceType::Library, "Library"},
    {PlaceType::LiquorStore, "LiquorStore"},
    {PlaceType::LocalGovernmentOffice, "LocalGovernmentOffice"},
    {PlaceType::Locksmith, "Locksmith"},
    {PlaceType::Lodging, "Lodging"},
    {PlaceType::MealDelivery, "MealDelivery"},
    {PlaceType::MealTakeaway, "MealTakeaway"},
    {PlaceType::Mosque, "Mosque"},
    {PlaceType::MovieRental, "MovieRental"},
    {PlaceType::MovieTheater, "MovieTheater"},
    {PlaceType::MovingCompany, "MovingCompany"},
    {PlaceType::Museum, "Museum"},
    {PlaceType::NightClub, "NightClub"},
    {PlaceType::Painter, "Painter"},
    {PlaceType::Park, "Park"},
    {PlaceType::Parking, "Parking"},
    {PlaceType::PetStore, "PetStore"},
    {PlaceType::Pharmacy, "Pharmacy"},
    {PlaceType::Physiotherapist, "Physiotherapist"},
    {PlaceType::PlaceOfWorship, "PlaceOfWorship"},
    {PlaceType::Plumber, "Plumber"},
    {PlaceType::Police, "Police"},
    {PlaceType::PostOffice, "PostOffice"},
    {PlaceType::RealEstateAgency, "RealEstateAgency"},
    {PlaceType::Restaurant, "Restaurant"},
    {PlaceType::RoofingContractor, "RoofingContractor"},
    {PlaceType::RvPark, "RvPark"},
    {PlaceType::School, "School"},
    {PlaceType::ShoeStore, "ShoeStore"},
    {PlaceType::ShoppingMall, "ShoppingMall"},
    {PlaceType::Spa, "Spa"},
    {PlaceType::Stadium, "Stadium"},
    {PlaceType::Storage, "Storage"},
    {PlaceType::Store, "Store"},
    {PlaceType::SubwayStation, "SubwayStation"},
    {PlaceType::Synagogue, "Synagogue"},
    {PlaceType::TaxiStand, "TaxiStand"},
    {PlaceType::TrainStation, "TrainStation"},
    {PlaceType::TravelAgency, "TravelAgency"},
    {PlaceType::University, "University"},
    {PlaceType::VeterinaryCare, "VeterinaryCare"},
    {PlaceType::Zoo, "Zoo"},
    {PlaceType::AdministrativeAreaLevel1, "AdministrativeAreaLevel1"},
    {PlaceType::AdministrativeAreaLevel2, "AdministrativeAreaLevel2"},
    {PlaceType::AdministrativeAreaLevel3, "AdministrativeAreaLevel3"},
    {PlaceType::AdministrativeAreaLevel4, "AdministrativeAreaLevel4"},
    {PlaceType::AdministrativeAreaLevel5, "AdministrativeAreaLevel5"},
    {PlaceType::ColloquialArea, "ColloquialArea"},
    {PlaceType::Country, "Country"},
    {PlaceType::Floor, "Floor"},
    {PlaceType::Geocode, "Geocode"},
    {PlaceType::Intersection, "Intersection"},
    {PlaceType::Locality, "Locality"},
    {PlaceType::NaturalFeature, "NaturalFeature"},
    {PlaceType::Neighborhood, "Neighborhood"},
    {PlaceType::Political, "Political"},
    {PlaceType::PointOfInterest, "PointOfInterest"},
    {PlaceType::PostBox, "PostBox"},
    {PlaceType::PostalCode, "PostalCode"},
    {PlaceType::PostalCodePrefix, "PostalCodePrefix"},
    {PlaceType::PostalTown, "PostalTown"},
    {PlaceType::Premise, "Premise"},
    {PlaceType::Room, "Room"},
    {PlaceType::Route, "Route"},
    {PlaceType::StreetAddress, "StreetAddress"},
    {PlaceType::Sublocality, "Sublocality"},
    {PlaceType::SublocalityLevel1, "SublocalityLevel1"},
    {PlaceType::SublocalityLevel2, "SublocalityLevel2"},
    {PlaceType::SublocalityLevel3, "SublocalityLevel3"},
    {PlaceType::SublocalityLevel4, "SublocalityLevel4"},
    {PlaceType::SublocalityLevel5, "SublocalityLevel5"},
    {PlaceType::Subpremise, "Subpremise"},
    {PlaceType::SyntheticGeocode, "SyntheticGeocode"},
    {PlaceType::TransitStation, "TransitStation"},
};

// Pins the numbers of members that take their value from their position. A member inserted between
// book_store (12) and Hospital (50) would turn Hospital into 51 and stop the build here, before
// numbers kept elsewhere change their meaning. The last check does the same for the address types,
// which count up from ColloquialArea at 1004 to TransitStation at 1030. The table's rows are not
// checked, so a new enum member needs its row added by hand; without one, PlaceTypeName returns
// empty text for it.
static_assert(int(PlaceType::book_store) == 12 && int(PlaceType::Hospital) == 50 &&
              int(PlaceType::Library) == 55 && int(PlaceType::School) == 82 &&
              int(PlaceType::Zoo) == 96 && int(PlaceType::TransitStation) == 1030);

} // namespace

// Walks the table from the top and stops at the first row with the same number. For
// AdministrativeAreaLevel5 the value is 1003, and the first row with 1003 is
// AdministrativeAreaLevel3, so that name is returned. Sorting the rows differently could therefore
// change what is sent.
std::string_view BackendConfig::PlaceTypeName(PlaceType type) {
    for (const NamedType& t : kPlaceTypes)
        if (t.type == type)
            return t.name;
    // Reached for a number without a row, such as 500 cast to PlaceType. Callers must test for
    // empty before putting the name into a route.
    return {};
}

// The reverse scan, comparing text instead of numbers. The names are all different, so row order
// does not matter here. Going there and back need not restore a name: "AdministrativeAreaLevel4"
// gives 1003, which PlaceTypeName writes as "AdministrativeAreaLevel3".
std::optional<PlaceType> BackendConfig::PlaceTypeFromName(std::string_view name) {
    // The comparison is exact, including case and underscores: "book_store" gives 12, while
    // "Book_Store" and "bookstore" match no row.
    for (const NamedType& t : kPlaceTypes)
        if (t.name == name)
            return t.type;
    // No value rather than PlaceType::Other, which is a real member with the number 0, so an
    // unknown name stays distinguishable from it.
    return std::nullopt;
}

// The JSON keys equal the field names, so renaming a key here means renaming it in the settings
// file too. A missing member is no error at this point, and a caller has to check that a route is
// not empty before using it. Route texts are stored as read: their {0}, {1} and {2} marks are
// neither filled in nor counted here.
BackendConfig BackendConfig::FromJson(const plat::JsonValue& v) {
    BackendConfig c;
    c.serverDomain = ServiceSettings::Text(v, "serverDomain", "");
    c.nearBySearchRoute = ServiceSettings::Text(v, "nearBySearchRoute", "");
    c.nearestQueryRoute = ServiceSettings::Text(v, "nearestQueryRoute", "");
    c.checkTypeRoute = ServiceSettings::Text(v, "checkTypeRoute", "");
    c.searchNearestStoreRoute = ServiceSettings::Text(v, "searchNearestStoreRoute", "");
    c.getCurCityRoute = ServiceSettings::Text(v, "getCurCityRoute", "");
    c.registerRoute = ServiceSettings::Text(v, "registerRoute", "");
    c.scheduleRoute = ServiceSettings::Text(v, "scheduleRoute", "");
    c.testPushRoute = ServiceSettings::Text(v, "testPushRoute", "");
    return c;
}

// Keeps no copy: each call asks for the settings again and returns an independent object, so
// changing one result does not affect another.
BackendConfig BackendConfig::FromSettingsFile() {
    return FromJson(ServiceSettings::Load(SettingsFileName));
}

} // namespace ghostline
