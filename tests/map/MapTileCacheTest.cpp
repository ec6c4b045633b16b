// The tile cache against a loopback tile server that draws its tiles: two transfers at most,
// the game's User-Agent, the disk cache, nothing fetched outside the view, and bad servers.
#include "services/map/MapTileCache.h"
#include "platform/save/AtomicFile.h"
#include "services/map/SlippyMap.h"

#include "tests/services/ServiceTestSupport.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>

using namespace ghostline;
using namespace ghostline::test;

namespace {

// The tile's colour tells its key: red = x, green = y, blue = z.
std::string TilePng(int z, int x, int y) {
    // Each product is cut to a byte, so x = 2040 gives 14280 mod 256 = 200. As 7 is odd, two
    // columns share a red only when they are a multiple of 256 apart, so neighbouring tiles can be
    // told from each other.
    return [&] {
        std::vector<uint8_t> png = plat::EncodePng(
            plat::Image::Filled(256, 256, uint8_t(x * 7), uint8_t(y * 7), uint8_t(z * 10)));
        return std::string(png.begin(), png.end());
    }();
}

// The request handler runs on the server's own threads while the test drives the cache, so what
// both touch is either atomic or guarded by m.
class TileServerFixture : public ServiceFixture {
protected:
    LoopbackServer server;
    std::mutex m;
    std::vector<std::string> paths; // in the order asked
    std::set<std::string> userAgents;
    std::atomic<int> running{0}, mostAtOnce{0};
    std::atomic<int> delayMs{0};
    // The body for a path; empty: a drawn tile.
    std::function<std::optional<std::string>(const std::string&)> special;

    void SetUp() override {
        ServiceFixture::SetUp();
        server.server.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [this](const httplib::Request& req,
                                                                     httplib::Response& res) {
            // The increment's result counts this request too, so a lone request sees 1 and an
            // overlapping second one sees 2.
            int now = ++running;
            int seen = mostAtOnce;
            // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends
            // once this thread has stored its count or another has stored one at least as high.
            while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
            }
            {
                std::lock_guard lock(m);
                paths.push_back(req.path);
                userAgents.insert(req.get_header_value("User-Agent"));
            }
            // The wait is outside the lock; held under it, the handlers would queue one behind the
            // other and Asked() would block with them.
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            // nullopt asks for the drawn tile, while the body "404" is not sent but turned into
            // that status.
            std::optional<std::string> body = special ? special(req.path) : std::nullopt;
            if (body && *body == "404")
                res.status = 404;
            else
                res.set_content(body ? *body
                                     : TilePng(std::stoi(req.matches[1]), std::stoi(req.matches[2]),
                                               std::stoi(req.matches[3])),
                                "image/png");
            // Counted down before httplib sends the response, so a client that starts its next
            // transfer on receiving this one is not mistaken for an extra parallel transfer.
            --running;
        });
        // The route is registered first, so no request can arrive before there is a handler for
        // it.
        server.Start();
    }
    TileServerSettings Settings() {
        TileServerSettings s;
        s.tileUrl = server.Url("/tiles/{z}/{x}/{y}.png");
        s.attribution = "© Loopback tiles";
        s.userAgent = "Ghostline-test/2.0 (map tests)";
        s.timeoutSeconds = 5;
        return s;
    }
    // Caches made with this folder in one test share their files, which is how a later cache finds
    // what an earlier one stored.
    std::string Folder() { return (dir / "tiles").string(); }
    std::vector<std::string> Asked() {
        std::lock_guard lock(m);
        return paths;
    }
    // Note the order: y comes before the first x. Row(14, 100, 0, 8) is x = 0 to 7 at y = 100.
    static std::vector<TileKey> Row(int z, int y, int from, int count) {
        std::vector<TileKey> keys;
        for (int x = from; x < from + count; ++x)
            keys.push_back({z, x, y});
        return keys;
    }
    // Wants the keys every frame until each is in memory or failed.
    bool PumpUntilSettled(MapTileCache& cache, const std::vector<TileKey>& keys) {
        // Want has to come before the check: a new cache has nothing running or waiting and would
        // pass as settled without asking for a tile. Failed tiles settle as well, so callers still
        // check Find or the statistics.
        return Pump([&] {
            cache.Want(keys);
            return cache.TransfersRunning() == 0 && cache.Waiting() == 0;
        });
    }
};

TEST_F(TileServerFixture, AtMostTwoTransfersEachNamingTheGame) {
    // Slow answers make the transfers overlap at the server, so a third one at a time would show
    // in mostAtOnce.
    delayMs = 80;
    MapTileCache cache(Settings(), host, Folder());
    auto keys = Row(12, 1362, 2040, 9);
    ASSERT_TRUE(PumpUntilSettled(cache, keys));
    for (const TileKey& k : keys) {
        auto tile = cache.Find(k);
        ASSERT_TRUE(tile) << k.x;
        EXPECT_EQ(tile->width, 256);
        EXPECT_EQ(tile->Pixel(10, 10)[0], uint8_t(k.x * 7)); // the server's tile, not another
    }
    // The nine keys were wanted again on every pass of the pump, yet each led to a single request.
    EXPECT_EQ(Asked().size(), 9u);
    // The server's view is only an upper bound, since overlap there depends on timing; the cache's
    // own peak on the next line must be exactly 2.
    EXPECT_LE(mostAtOnce.load(), 2);
    EXPECT_EQ(cache.GetStats().peakTransfers, 2u);
    EXPECT_EQ(userAgents, (std::set<std::string>{"Ghostline-test/2.0 (map tests)"}));
}

TEST_F(TileServerFixture, ATileIsFetchedOnceThenComesFromDisk) {
    auto keys = Row(16, 28058, 54896, 4);
    {
        // The inner block destroys this cache before the next one is made, so its tiles in memory
        // cannot serve the second half of the test.
        MapTileCache cache(Settings(), host, Folder());
        ASSERT_TRUE(PumpUntilSettled(cache, keys));
        EXPECT_EQ(cache.GetStats().fetched, 4u);
        EXPECT_EQ(cache.GetStats().diskHits, 0u);
        for (const TileKey& k : keys)
            EXPECT_TRUE(std::filesystem::exists(cache.TilePath(k)));
        // Wanted again while in memory: nothing more is asked.
        cache.Want(keys);
        // A few frames give an unwanted transfer the time to reach the server before the requests
        // are counted.
        Frames(3);
        EXPECT_EQ(Asked().size(), 4u);
    }
    // A new cache (the next run of the game) reads them from disk.
    MapTileCache again(Settings(), host, Folder());
    again.Want(keys);
    // Checked with no frame in between: the disk is read within Want itself, and no transfer is
    // started for a tile found there.
    EXPECT_EQ(again.GetStats().diskHits, 4u);
    EXPECT_EQ(again.TransfersRunning(), 0u);
    for (const TileKey& k : keys)
        EXPECT_TRUE(again.Find(k));
    Frames(5);
    EXPECT_EQ(Asked().size(), 4u);
    EXPECT_EQ(again.GetStats().fetchesStarted, 0u);
}

TEST_F(TileServerFixture, TilesThatLeftTheViewBeforeTheirTurnAreNeverAsked) {
    delayMs = 150;
    MapTileCache cache(Settings(), host, Folder());
    auto first = Row(14, 100, 0, 8);
    auto second = Row(14, 200, 0, 3);
    cache.Want(first); // two start, six wait
    EXPECT_EQ(cache.TransfersRunning(), 2u);
    EXPECT_EQ(cache.Waiting(), 6u);
    cache.Want(second); // the view moved on
    // Want replaces the waiting list instead of adding to it: the six left from the first row are
    // dropped. All three new keys wait because the first two transfers still hold both slots.
    EXPECT_EQ(cache.Waiting(), 3u);
    ASSERT_TRUE(PumpUntilSettled(cache, second));
    std::vector<std::string> firstAsked = Asked();
    std::set<std::string> asked(firstAsked.begin(), firstAsked.end());
    // Tiles 0 and 1 of the first row were already in flight when the view moved; the other three
    // are the whole second row.
    std::set<std::string> expected = {"/tiles/14/0/100.png", "/tiles/14/1/100.png",
                                      "/tiles/14/0/200.png", "/tiles/14/1/200.png",
                                      "/tiles/14/2/200.png"};
    EXPECT_EQ(asked, expected);

    // Through the view: what the server is asked is exactly what the view shows.
    {
        std::lock_guard lock(m);
        paths.clear();
    }
    delayMs = 0;
    // A folder of its own, so that no tile comes from disk and the fetched count can reach the
    // number of tiles shown.
    SlippyMap map(std::make_unique<MapTileCache>(Settings(), host, (dir / "view").string()));
    map.SetViewSize(600, 900);
    map.MoveCamera({25.0339, 121.5645}, 15.2);
    std::set<std::string> shown;
    for (const VisibleTile& t : map.ViewTiles())
        shown.insert("/tiles/" + std::to_string(t.key.z) + "/" + std::to_string(t.key.x) + "/" +
                     std::to_string(t.key.y) + ".png");
    ASSERT_TRUE(Pump([&] {
        map.Tick(1.0 / 60);
        return map.Tiles()->GetStats().fetched == shown.size();
    }));
    Frames(5);
    std::vector<std::string> viewAsked = Asked();
    EXPECT_EQ(std::set<std::string>(viewAsked.begin(), viewAsked.end()), shown);
    // The set above would hide a tile asked for twice; the plain count does not.
    EXPECT_EQ(viewAsked.size(), shown.size());
    std::vector<plat::ImageQuad> frame;
    map.BuildFrame(frame);
    size_t tileQuads = 0;
    // A level 15 tile at zoom 15.2 is 256 * 2^0.2, about 294 units wide, so the limit of 200 lets
    // tiles through and leaves out smaller pictures.
    for (const auto& q : frame)
        tileQuads += q.image && q.rect.w > 200;
    EXPECT_EQ(tileQuads, shown.size());
}

TEST_F(TileServerFixture, TransfersCancelledWithTheirOwnerFreeTheirSlots) {
    delayMs = 100;
    MapTileCache cache(Settings(), host, Folder());
    auto keys = Row(13, 40, 10, 4);
    cache.Want(keys);
    // Both slots must be taken here, or the cancellation below would have nothing to cancel.
    ASSERT_EQ(cache.TransfersRunning(), 2u);
    host.SetEnabled(false); // the map's object goes inactive: its routines are cancelled
    host.SetEnabled(true);
    // If cancelled transfers kept their slots, TransfersRunning would stay at 2 and the pump would
    // never settle.
    ASSERT_TRUE(PumpUntilSettled(cache, keys));
    for (const TileKey& k : keys)
        EXPECT_TRUE(cache.Find(k)) << k.x;
}

TEST_F(TileServerFixture, BodiesThatAreNotTilesAreRefusedAndNeverStored) {
    // A PNG signature and header that claims an enormous picture.
    std::string huge = TilePng(1, 1, 1);
    // In a PNG the width is the big-endian number at bytes 16 to 19, after the 8-byte signature
    // and the header chunk's length and type. These bytes make it 0x7fff = 32767; the height stays
    // 256.
    huge[16] = huge[17] = 0x00;
    huge[18] = 0x7f;
    huge[19] = 0xff;
    // The signature and header chunk take 33 bytes, so this keeps a valid header of the right size
    // but only the start of what follows.
    std::string cut = TilePng(1, 1, 1).substr(0, 60);
    std::map<std::string, std::string> bodies = {
        {"/tiles/10/1/1.png", "<html><body>Access blocked</body></html>"},
        {"/tiles/10/2/1.png", huge},
        {"/tiles/10/3/1.png", cut},
        {"/tiles/10/4/1.png", "404"},
        {"/tiles/10/5/1.png", ""},
    };
    // Set before the cache exists, so no handler runs during the assignment; afterwards the
    // handlers only read bodies.
    special = [&](const std::string& path) -> std::optional<std::string> {
        auto it = bodies.find(path);
        if (it == bodies.end())
            return std::nullopt;
        return it->second;
    };
    MapTileCache cache(Settings(), host, Folder());
    // A good tile between the bad ones keeps the server from counting as down.
    std::vector<TileKey> keys = {{10, 1, 1}, {10, 2, 1}, {10, 6, 1}, {10, 3, 1},
                                 {10, 7, 1}, {10, 4, 1}, {10, 8, 1}, {10, 5, 1}};
    ASSERT_TRUE(PumpUntilSettled(cache, keys));
    for (int x = 1; x <= 5; ++x) {
        TileKey k{10, x, 1};
        EXPECT_FALSE(cache.Find(k)) << x;
        EXPECT_FALSE(std::filesystem::exists(cache.TilePath(k))) << x;
    }
    for (int x : {6, 7, 8})
        EXPECT_TRUE(cache.Find({10, x, 1})) << x;
    EXPECT_EQ(cache.GetStats().failed, 5u);
    EXPECT_FALSE(cache.ServerGaveUp());
    // A failed tile is not asked for again while the view stays.
    Frames(10);
    cache.Want(keys);
    EXPECT_EQ(Asked().size(), keys.size());

    // A damaged file in the disk cache is dropped and fetched again.
    TileKey k{10, 6, 1};
    MapTileCache next(Settings(), host, Folder());
    // Overwrites the good file the first cache stored for this key, before the new cache has
    // looked for it.
    ASSERT_TRUE(plat::WriteFileAtomically(next.TilePath(k), "garbage"));
    ASSERT_TRUE(PumpUntilSettled(next, {k}));
    EXPECT_TRUE(next.Find(k));
    // A file that fails to decode must not count as a disk hit.
    EXPECT_EQ(next.GetStats().diskHits, 0u);
    EXPECT_EQ(next.GetStats().fetched, 1u);
}

TEST_F(TileServerFixture, AHangingServerTimesOutAndTheSchematicShows) {
    RawServer silent(RawServer::Mode::NeverAnswer);
    TileServerSettings s = Settings();
    s.tileUrl = silent.Url("/{z}/{x}/{y}.png");
    s.timeoutSeconds = 0.3;
    SlippyMap map(std::make_unique<MapTileCache>(s, host, Folder()));
    map.SetViewSize(720, 1080);
    map.MoveCamera({25.0339, 121.5645}, 16);
    ASSERT_TRUE(Pump([&] {
        map.Tick(1.0 / 60);
        return map.Tiles()->ServerGaveUp();
    }));
    // The map owns the cache, so this reference is good only as long as the map lives.
    MapTileCache& cache = *map.Tiles();
    EXPECT_GE(cache.GetStats().failed, size_t(MapTileCache::FailuresBeforeGivingUp));
    EXPECT_LE(cache.GetStats().peakTransfers, 2u);
    // The one still running when it gave up ends by its time-out; nothing new starts.
    size_t started = cache.GetStats().fetchesStarted;
    // With two slots, at most one other transfer can be running when the deciding failure is
    // counted, hence the limit plus one.
    EXPECT_LE(started, size_t(MapTileCache::FailuresBeforeGivingUp + 1));
    ASSERT_TRUE(Pump([&] {
        map.Tick(1.0 / 60);
        return cache.TransfersRunning() == 0;
    }));
    for (int i = 0; i < 30; ++i) {
        map.Tick(1.0 / 60);
        Frames(1);
    }
    EXPECT_EQ(cache.GetStats().fetchesStarted, started);
    // The frame is the schematic: background, grid and pins, no tile.
    std::vector<plat::ImageQuad> frame;
    map.BuildFrame(frame);
    int gridLines = 0;
    for (const auto& q : frame) {
        EXPECT_FALSE(q.image && q.rect.w >= 200) << "a tile was drawn";
        gridLines += q.rect.w == 1 || q.rect.h == 1;
    }
    EXPECT_GT(gridLines, 4);
    // Opening the map again gives the server another chance.
    cache.ForgetFailures();
    // The tick passes the view's tiles to the cache again, and both slots fill at once because the
    // view needs more than two.
    map.Tick(1.0 / 60);
    EXPECT_EQ(cache.TransfersRunning(), 2u);
}

TEST(MapTileDecode, OnlyPicturesOfATilesSize) {
    std::string problem;
    EXPECT_TRUE(MapTileCache::DecodeTile(TilePng(3, 1, 2), problem)) << problem;
    std::vector<uint8_t> jpeg = plat::EncodeJpeg(plat::Image::Filled(256, 256, 9, 9, 9));
    EXPECT_TRUE(MapTileCache::DecodeTile(std::string(jpeg.begin(), jpeg.end()), problem));
    // A valid PNG that is refused for its dimensions alone; the message must name them.
    std::vector<uint8_t> big = plat::EncodePng(plat::Image::Filled(1100, 10, 9, 9, 9));
    EXPECT_FALSE(MapTileCache::DecodeTile(std::string(big.begin(), big.end()), problem));
    EXPECT_NE(problem.find("1100x10"), std::string::npos) << problem;
    // Nothing at all, a format other than PNG and JPEG, and the opening bytes of a JPEG with no
    // picture behind them.
    for (std::string bad :
         {std::string(), std::string("GIF89a......"), std::string("\xFF\xD8\xFF")})
        EXPECT_FALSE(MapTileCache::DecodeTile(bad, problem)) << bad.size();
}

} // namespace

namespace {

// Settings are only read and checked here, so this suite does without the tile server.
class TileSettingsTest : public ServiceFixture {};

TEST_F(TileSettingsTest, TheSettingsFileCannotBreakTheRequests) {
    // The json is written to the settings file; the fields after it are what must come out. A
    // refused value falls back to its default without spoiling the others: the bad User-Agent case
    // keeps its address.
    struct Case {
        const char* name;
        const char* json;
        std::string tileUrl;
        std::string userAgent;
        int maxZoom;
        double timeout;
    } cases[] = {
        {"a good file",
         R"({"tileUrl":"https://t.example/{z}/{x}/{y}.png","userAgent":"Me/1","maxZoom":17,)"
         R"("timeoutSeconds":4})",
         "https://t.example/{z}/{x}/{y}.png", "Me/1", 17, 4},
        {"an address without {y}", R"({"tileUrl":"https://t.example/{z}/{x}.png"})", "",
         TileServerSettings{}.userAgent, 19, 10},
        {"a User-Agent that would add a header",
         R"({"tileUrl":"http://a/{z}/{x}/{y}","userAgent":"Me\r\nX-Evil: 1"})",
         "http://a/{z}/{x}/{y}", TileServerSettings{}.userAgent, 19, 10},
        {"numbers out of range", R"({"maxZoom":40,"timeoutSeconds":-1,"maxTileBytes":3})", "",
         TileServerSettings{}.userAgent, 19, 10},
        {"not JSON", "{tileUrl:", "", TileServerSettings{}.userAgent, 19, 10},
    };
    std::filesystem::create_directories(dir / "settings");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(plat::WriteFileAtomically((dir / "settings" / "map.json").string(), c.json));
        // Read anew for each case, so a value from the good file must not linger in the later
        // ones.
        TileServerSettings s = TileServerSettings::FromFile();
        EXPECT_EQ(s.tileUrl, c.tileUrl);
        EXPECT_EQ(s.userAgent, c.userAgent);
        EXPECT_EQ(s.maxZoom, c.maxZoom);
        EXPECT_DOUBLE_EQ(s.timeoutSeconds, c.timeout);
        // Holds for the case that asks for 3 bytes as well: such a limit would refuse every real
        // tile.
        EXPECT_GE(s.maxTileBytes, 1024u);
    }
    TileServerSettings s;
    // {z} stands here twice, and both places must be filled in.
    s.tileUrl = "https://t.example/{z}/{x}/{y}.png?z={z}";
    EXPECT_EQ(s.TileUrl({7, 101, 42}), "https://t.example/7/101/42.png?z=7");
}

} // namespace
