// The bomb types: their game hashes looked up once, the one a release uses, and the cycle through them.
#include "host/natives.h"
#include "host/plugin.h"

namespace {

constexpr int32_t kWeaponAssetRequestFlags = 31;

// "STRING" is the game's help label made of exactly one substring.
void ShowHelpText(const char* text) {
    BEGIN_TEXT_COMMAND_DISPLAY_HELP("STRING");
    ADD_TEXT_COMPONENT_SUBSTRING_PLAYER_NAME(text);
    END_TEXT_COMMAND_DISPLAY_HELP(0, false, false, 5000);
}

}  // namespace

void PrepareBombCatalogue() {
    if (!plugin.bombWeaponHashes.empty()) return;
    for (size_t i = 0; i < plugin.bombWeaponNames.size(); ++i) {
        plugin.bombWeaponHashes.push_back(GET_HASH_KEY(plugin.bombWeaponNames[i].c_str()));
        plugin.bombModelHashes.push_back(GET_HASH_KEY(plugin.bombModelNames[i].c_str()));
        // "equiped" is how players have always read it in the box; keep it.
        plugin.bombLabels[i] = FormatToBuffer("%s bombs equiped", plugin.bombLabels[i].c_str());
    }
}

void SelectCurrentBomb() {
    plugin.currentBombWeaponHash = plugin.bombWeaponHashes[plugin.currentBombIndex];
    Hash model = plugin.bombModelHashes[plugin.currentBombIndex];
    // Requested, never waited for: the shots go out with whatever has loaded.
    if (!HAS_MODEL_LOADED(model)) REQUEST_MODEL(model);
    if (!HAS_WEAPON_ASSET_LOADED(plugin.currentBombWeaponHash)) {
        REQUEST_WEAPON_ASSET(plugin.currentBombWeaponHash, kWeaponAssetRequestFlags, 0);
    }
}

void CycleBombType() {
    plugin.currentBombIndex += 1;
    if (plugin.currentBombIndex == static_cast<int32_t>(plugin.bombModelNames.size())) {
        plugin.currentBombIndex = 0;
    }
    // The new type takes effect at the next release, when SelectCurrentBomb runs.
    ShowHelpText(plugin.bombLabels[plugin.currentBombIndex].c_str());
}
