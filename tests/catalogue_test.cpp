// The four bomb types: what cycling announces, when a new type takes effect,
// the game hashes of the names, and the streaming requests before a release.
#include <string>
#include <vector>

#include "host/natives.h"
#include "tests/sim_fixture.h"

namespace {

// Runs the bomb-type code in a simulated game and compares the recorded native calls, help boxes,
// log lines and plug-in fields with literal expectations. The first test works through key
// presses: cycling moves currentBombIndex at once, while currentBombWeaponHash follows at the next
// release. The other two call PrepareBombCatalogue and SelectCurrentBomb directly, the second of
// them needing the hashes that the first fills in. Calls pile up in sim::world, so the tests clear
// them before a step whose calls they count.
const char* const kWeapons[] = {"VEHICLE_WEAPON_BOMB", "VEHICLE_WEAPON_BOMB_CLUSTER",
                                "VEHICLE_WEAPON_BOMB_GAS", "VEHICLE_WEAPON_BOMB_INCENDIARY"};
// Parallel to kWeapons: entry i of both arrays belongs to bomb index i, so a reordering has to be
// made in both.
const char* const kModels[] = {"w_smug_bomb_01", "w_smug_bomb_02", "w_smug_bomb_03",
                               "w_smug_bomb_04"};

class Catalogue : public SimTest {};

// The rows of this test form one continuous session. Each starts from the index and weapon the row
// before left behind, so a row cannot be moved or removed without adjusting those after it.
TEST_F(Catalogue, CyclingAnnouncesTheNextTypeAndTakesEffectAtTheNextRelease) {
    // The control file must be there before start-up reads it, because a missing file leaves the
    // controls at 0.
    WriteConfig(kDefaultControls);
    EnterBomber();
    LoadAndStart();
    Press(kToggleBombing);  // bombing mode on
    sim::world.helpBoxes.clear();

    struct Step {
        const char* action;
        int32_t control;
        const char* announced;  // nullptr: no help box
        int32_t index;
        const char* weaponInUse;  // currentBombWeaponHash afterwards; nullptr: still 0
    } steps[] = {
        {"first cycle after load skips to cluster", kChangeBombModel, "Cluster", 1, nullptr},
        {"cycle", kChangeBombModel, "Gas", 2, nullptr},
        {"cycle", kChangeBombModel, "Incendiary", 3, nullptr},
        {"cycle wraps to regular", kChangeBombModel, "Regular", 0, nullptr},
        {"cycle before any release: plain label", kChangeBombModel, "Cluster", 1, nullptr},
        {"release drops cluster bombs", kVehAttack, nullptr, 1, "VEHICLE_WEAPON_BOMB_CLUSTER"},
        {"cycle after a release: long label", kChangeBombModel, "Gas bombs equiped", 2,
         "VEHICLE_WEAPON_BOMB_CLUSTER"},
        {"cycle leaves the weapon until the next release", kChangeBombModel, "Incendiary bombs equiped", 3,
         "VEHICLE_WEAPON_BOMB_CLUSTER"},
        {"release drops incendiary bombs", kVehAttack, nullptr, 3, "VEHICLE_WEAPON_BOMB_INCENDIARY"},
        {"cycle wraps with the long label", kChangeBombModel, "Regular bombs equiped", 0,
         "VEHICLE_WEAPON_BOMB_INCENDIARY"},
        {"cycle", kChangeBombModel, "Cluster bombs equiped", 1, "VEHICLE_WEAPON_BOMB_INCENDIARY"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("press ") + std::to_string(step.control) + ": " + step.action);
        // Box and line counts are taken before the press, so a row judges what it added and not
        // what earlier rows left.
        size_t boxes = sim::world.helpBoxes.size();
        size_t lines = LogLines().size();
        ClearCalls();
        Press(step.control);
        // The shots of one release are spread over time. Checked straight after the press, the
        // count of 20 below would come too early.
        if (step.control == kVehAttack) AdvanceMs(800);  // let the stick finish

        EXPECT_EQ(plugin.currentBombIndex, step.index);
        // After the cluster release, the cycles to Gas and Incendiary move the index to 2 and 3
        // while this hash stays at cluster. The incendiary release then changes it.
        EXPECT_EQ(plugin.currentBombWeaponHash, step.weaponInUse ? sim::JoaatHash(step.weaponInUse) : 0u);
        if (step.announced != nullptr) {
            // Stops the test here if no box was added, since back() on an empty list is undefined.
            ASSERT_EQ(sim::world.helpBoxes.size(), boxes + 1);
            const sim::HelpBox& box = sim::world.helpBoxes.back();
            EXPECT_EQ(box.label, "STRING");
            EXPECT_EQ(box.components, std::vector<std::string>{step.announced});
            EXPECT_EQ(box.shape, 0);
            EXPECT_FALSE(box.loop);
            EXPECT_FALSE(box.beep);
            EXPECT_EQ(box.durationMs, 5000);
            EXPECT_EQ(LogLines().size(), lines) << "cycling writes no log line";
        } else {
            EXPECT_EQ(sim::world.helpBoxes.size(), boxes);
            std::vector<const sim::CallRecord*> shots = CallsNamed(kShoot);
            // A release row must fire exactly 20 shots; the loop alone would also pass with none.
            ASSERT_EQ(shots.size(), 20u);
            for (const sim::CallRecord* shot : shots) {
                // Arguments count from 0, so this is the ninth one, which must carry the new
                // weapon on the first shot as well as the last.
                EXPECT_EQ(shot->Unsigned(8), sim::JoaatHash(step.weaponInUse));
            }
        }
    }
}

TEST_F(Catalogue, PreparingHashesTheNamesOnceWithTheGamesHash) {
    OpenLog();
    // The simulated game answers GET_HASH_KEY with this hash: anchor it on
    // names whose game hashes are well known.
    EXPECT_EQ(sim::JoaatHash("adder"), 0xB779A091u);
    // An upper-case name beside a lower-case one also pins how capitals are hashed, which matters
    // because kWeapons is in capitals and kModels is not.
    EXPECT_EQ(sim::JoaatHash("CUBAN800"), 0xD9927FE3u);

    PrepareBombCatalogue();

    std::vector<const sim::CallRecord*> hashed = CallsNamed("GET_HASH_KEY");
    ASSERT_EQ(hashed.size(), 8u);
    // Four types with two names give eight hash requests. An equal total shows that neither
    // OpenLog nor the preparation called anything else.
    ASSERT_EQ(sim::world.calls.size(), 8u);
    EXPECT_EQ(hashed[0]->result[0], 0x9AF0B90Cu) << "VEHICLE_WEAPON_BOMB";
    // Weapon and model alternate: for i = 2, entries 4 and 5 are VEHICLE_WEAPON_BOMB_GAS and
    // w_smug_bomb_03.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hashed[2 * i]->Text(0), kWeapons[i]);
        EXPECT_EQ(hashed[2 * i + 1]->Text(0), kModels[i]);
    }
    std::vector<Hash> weapons, models;
    for (size_t i = 0; i < 4; ++i) {
        weapons.push_back(sim::JoaatHash(kWeapons[i]));
        models.push_back(sim::JoaatHash(kModels[i]));
    }
    EXPECT_EQ(plugin.bombWeaponHashes, weapons);
    EXPECT_EQ(plugin.bombModelHashes, models);
    std::vector<std::string> labels = {"Regular bombs equiped", "Cluster bombs equiped",
                                       "Gas bombs equiped", "Incendiary bombs equiped"};
    EXPECT_EQ(plugin.bombLabels, labels);
    // The labels are formatted one after another in the same buffer, so it ends up holding the
    // fourth.
    EXPECT_STREQ(plugin.formatBuffer, "Incendiary bombs equiped");
    EXPECT_EQ(plugin.currentBombWeaponHash, 0u) << "only selecting sets the weapon";

    // A second call must find the work done. Appending again would leave eight hashes and eight
    // labels, and the index would no longer match one entry per type.
    ClearCalls();
    PrepareBombCatalogue();
    EXPECT_TRUE(sim::world.calls.empty());
    EXPECT_EQ(plugin.bombWeaponHashes, weapons);
    EXPECT_EQ(plugin.bombLabels, labels);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Catalogue, SelectingRequestsOnlyWhatIsNotLoadedAndNeverWaits) {
    // Fills the hash lists that are indexed just below; without it they would have no entry 2.
    PrepareBombCatalogue();
    plugin.currentBombIndex = 2;
    const Hash weapon = plugin.bombWeaponHashes[2];
    const Hash model = plugin.bombModelHashes[2];
    struct Row {
        const char* shows;
        bool modelLoaded;
        bool assetLoaded;
        std::vector<std::string> calls;
    } rows[] = {
        {"nothing loaded: both requested", false, false,
         {"HAS_MODEL_LOADED", "REQUEST_MODEL", "HAS_WEAPON_ASSET_LOADED", "REQUEST_WEAPON_ASSET"}},
        {"model loaded: only the asset", true, false,
         {"HAS_MODEL_LOADED", "HAS_WEAPON_ASSET_LOADED", "REQUEST_WEAPON_ASSET"}},
        {"asset loaded: only the model", false, true,
         {"HAS_MODEL_LOADED", "REQUEST_MODEL", "HAS_WEAPON_ASSET_LOADED"}},
        {"both loaded: nothing requested", true, true,
         {"HAS_MODEL_LOADED", "HAS_WEAPON_ASSET_LOADED"}},
    };
    // With loading on request switched off, a selection that waited for its model or asset would
    // have to show up in the waits checked at the end of the row.
    sim::world.loadOnRequest = false;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shows);
        sim::world.loadedModels.clear();
        sim::world.loadedWeaponAssets.clear();
        if (row.modelLoaded) sim::world.loadedModels.insert(model);
        if (row.assetLoaded) sim::world.loadedWeaponAssets.insert(weapon);
        ClearCalls();
        // Reset for each row, or the hash set by the first row would satisfy the later ones even
        // if SelectCurrentBomb no longer set it.
        plugin.currentBombWeaponHash = 0;

        SelectCurrentBomb();

        EXPECT_EQ(CallNames(), row.calls);
        // The weapon is set in the rows where nothing is loaded too; selecting does not depend on
        // the requests being answered.
        EXPECT_EQ(plugin.currentBombWeaponHash, weapon);
        EXPECT_EQ(CallsNamed("HAS_MODEL_LOADED").at(0)->Unsigned(0), model);
        EXPECT_EQ(CallsNamed("HAS_WEAPON_ASSET_LOADED").at(0)->Unsigned(0), weapon);
        // Runs zero times in rows without a request. How many requests there must be is already
        // fixed by the comparison of call names.
        for (const sim::CallRecord* call : CallsNamed("REQUEST_MODEL")) {
            EXPECT_EQ(call->Unsigned(0), model);
        }
        for (const sim::CallRecord* call : CallsNamed("REQUEST_WEAPON_ASSET")) {
            EXPECT_EQ(call->Unsigned(0), weapon);
            EXPECT_EQ(call->Int(1), 31);
            EXPECT_EQ(call->Int(2), 0);
        }
        // The waits are not cleared between rows, so this covers the preparation and the earlier
        // rows as well.
        EXPECT_TRUE(sim::world.waits.empty());
    }
}

}  // namespace
