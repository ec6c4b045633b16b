// The backend's address and routes, read from settings/backend.json, and the place-type
// vocabulary whose member names go on the wire.
#pragma once

#include "platform/net/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace ghostline {

struct BackendConfig {
    // The types of the place vocabulary; the member's name is what the backend receives.
    enum class PlaceType : int {
        Other,
        Accounting,
        Airport,
        AmusementPark,
        Aquarium,
        ArtGallery,
        Atm,
        Bakery,
        Bank,
        Bar,
        BeautySalon,
        BicycleStore,
        book_store,
        BowlingAlley,
        BusStation,
        Cafe,
        Campground,
        CarDealer,
        CarRental,
        CarRepair,
        CarWash,
        Casino,
        Cemetery,
        Church,
        CityHall,
        ClothingStore,
        ConvenienceStore,
        Courthouse,
        Dentist,
        DepartmentStore,
        Doctor,
        Electrician,
        ElectronicsStore,
        Embassy,
        Establishment,
        Finance,
        FireStation,
        Florist,
        Food,
        FuneralHome,
        FurnitureStore,
        GasStation,
        GeneralContractor,
        GroceryOrSupermarket,
        Gym,
        HairCare,
        HardwareStore,
        Health,
        HinduTemple,
        HomeGoodsStore,
        Hospital,
        InsuranceAgency,
        JewelryStore,
        Laundry,
        Lawyer,
        Library,
        LiquorStore,
        LocalGovernmentOffice,
        Locksmith,
        Lodging,
        MealDelivery,
        MealTakeaway,
        Mosque,
        MovieRental,
        MovieTheater,
        MovingCompany,
        Museum,
        NightClub,
        Painter,
        Park,
        Parking,
        PetStore,
        Pharmacy,
        Physiotherapist,
        PlaceOfWorship,
        Plumber,
        Police,
        PostOffice,
        RealEstateAgency,
        Restaurant,
        RoofingContractor,
        RvPark,
        School,
        ShoeStore,
        ShoppingMall,
        Spa,
        Stadium,
        Storage,
        Store,
        SubwayStation,
        Synagogue,
        TaxiStand,
        TrainStation,
        TravelAgency,
        University,
        VeterinaryCare,
        Zoo,
        // Address types.
        AdministrativeAreaLevel1 = 1001,
        AdministrativeAreaLevel2 = 1002,
        AdministrativeAreaLevel3 = 1003,
        AdministrativeAreaLevel4 = 1003,
        AdministrativeAreaLevel5 = 1003,
        ColloquialArea = 1004,
        Country,
        Floor,
        Geocode,
        Intersection,
        Locality,
        NaturalFeature,
        Neighborhood,
        Political,
        PointOfInterest,
        PostBox,
        PostalCode,
        PostalCodePrefix,
        PostalTown,
        Premise,
        Room,
        Route,
        StreetAddress,
        Sublocality,
        SublocalityLevel1,
        SublocalityLevel2,
        SublocalityLevel3,
        SublocalityLevel4,
        SublocalityLevel5,
        Subpremise,
        SyntheticGeocode,
        TransitStation
    };

    static constexpr const char* SettingsFileName = "backend.json";

    std::string serverDomain;
    std::string nearBySearchRoute;       // {0} type name, {1} latitude, {2} longitude
    std::string nearestQueryRoute;       // {0} type word, {1} latitude, {2} longitude
    std::string checkTypeRoute;          // {0} type name, {1} latitude, {2} longitude
    std::string searchNearestStoreRoute; // {0} latitude, {1} longitude
    std::string getCurCityRoute;         // {0} latitude, {1} longitude; has a query part
    std::string registerRoute;
    std::string scheduleRoute;
    std::string testPushRoute;

    // The member name of a type ("School", "book_store"); the three types that share 1003 are
    // written "AdministrativeAreaLevel3". Empty for a value outside the vocabulary.
    static std::string_view PlaceTypeName(PlaceType type);
    // The type a member name names (exact spelling); empty when none does.
    static std::optional<PlaceType> PlaceTypeFromName(std::string_view name);

    // The members of a settings object; missing members stay empty.
    static BackendConfig FromJson(const plat::JsonValue& settings);
    // settings/backend.json (content, overridden by the config folder).
    static BackendConfig FromSettingsFile();
};

using PlaceType = BackendConfig::PlaceType;

} // namespace ghostline
