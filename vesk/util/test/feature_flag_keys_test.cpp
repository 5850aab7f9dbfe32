/*
 * Checks the feature flag key table that the VESK_FEATURE_FLAG_KEYS list macro generates. all_keys
 * expands that macro once to gather every key text in declaration order. The tests then check
 * three things against that one list: how many keys there are and that they are distinct, that the
 * 140 fixed texts appear in their order, and that some identifiers carry their exact texts. The
 * last test uses a features set to show that a trailing full stop or capital letters in a key's
 * text decide which stored flag a lookup finds.
 */
#include <vesk/util/feature_flag_keys.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/util/feature_flags.h>

namespace {

namespace keys = vesk::util::feature_flags::keys;

// The 140 suite-wide keys whose texts are fixed, in declaration order.
const char* const k_fixed_keys[] = {
    "device_enabled.",
    "logging_enabled",
    "logging_to_file_enabled",
    "gorvi_logging_enabled",
    "logging_to_console_enabled",
    "remember_account_enabled",
    "show_all_applications",
    "dfu_enabled",
    "dfu_logging_enabled",
    "closed_beta_dfu",
    "bootloader_dfu_enabled",
    "websocket_debug_enabled",
    "vfs_enabled",
    "xdelta_enabled",
    "sentry_disabled",
    "gorvi_debug_enabled",
    "dx9_enforced",
    "divert_thumbwheel_enabled",
    "divert_scrollwheel_enabled",
    "test_gestures_provider_enabled",
    "remove_input_tracker_logging_filter",
    "orsolo_broadcast_discovery_enabled",
    "orsolo_nodestore_discovery_enabled",
    "orsolo_discovery_listen_only",
    "strell_sentry_verbose",
    "force_entities_update",
    "delay_fw_download",
    "bdfu_enabled",
    "zero_mainapp_version",
    "strell_enabled",
    "photoshop_predefined_application_enabled",
    "premiere_pro_predefined_application_enabled",
    "excel_predefined_application_enabled",
    "word_predefined_application_enabled",
    "power_point_predefined_application_enabled",
    "edge_predefined_application_enabled",
    "chrome_predefined_application_enabled",
    "safari_predefined_application_enabled",
    "zoom_predefined_application_enabled",
    "ms_teams_predefined_application_enabled",
    "final_cut_pro_predefined_application_enabled",
    "indesign_predefined_application_enabled",
    "illustrator_predefined_application_enabled",
    "lightroom_classic_predefined_application_enabled",
    "tencent_meeting_predefined_application_enabled",
    "voov_meeting_predefined_application_enabled",
    "fail_integration_install",
    "settings_migration_enabled",
    "log_debug_route_enabled",
    "zarvo_sso_enabled",
    "cn_idaas",
    "use_china_idaas_local_flag",
    "test_device_watchdog",
    "demands_rcvr_build_16",
    "test_device_state",
    "deadlock_tracking_enabled",
    "crash_route_enabled",
    "update_interval_from_config_file_enabled",
    "use_configs_from_source_enabled",
    "endpoint_heart_beat_enabled",
    "memory_usage_collection",
    "uxp_plugin_integration_enabled",
    "QX_support_enabled",
    "use_installer_pipeline_enabled",
    "macros_execution_when_logged_out_enabled",
    "macros_predefined_suggestion_for_devices_enabled",
    "light_support_enabled",
    "veskvoice_enabled",
    "veskvoice_search_enabled",
    "vesk_ai_portal_enabled",
    "pipelinejson_accessgroups_enabled",
    "radial_menu_enabled",
    "uvc_devices_enabled",
    "analog_memory",
    "star_rating_enabled",
    "vesk_plugin_service_enabled",
    "roller_feature_support_enabled",
    "layer_personalization_support_enabled",
    "high_cpu_monitor_enabled",
    "high_cpu_simulation_enabled",
    "high_cpu_sentry_as_fatal",
    "dext_support_enabled",
    "vw_support_enabled",
    "radial_menu_analog_element_enabled",
    "flyout_enabled",
    "kyd_check",
    "remain_log_files_enabled",
    "inmemory_logs_enabled",
    "device_recommendation_enabled",
    "presenter_support_enabled",
    "presentation_timers_enabled",
    "dqm_app_enabled",
    "wuz_v2_enabled",
    "webcam_action_button_allowed",
    "webcam_adv_preset",
    "app_events_trigger_enabled",
    "unified_profiles_enabled",
    "unified_profiles_migration_enabled",
    "unified_profiles_migration_cleanup_enabled",
    "device_unified_profiles_migration_enabled.",
    "offer_redemption_service_enabled",
    "offer_redemption_test_data_enabled",
    "offer_redemption_eligibility_cache_short_ttl",
    "lumvane_features_for_mice_enabled",
    "set_feature_flag_enabled",
    "stage_account_config_enabled",
    "dev_cn_idaas",
    "staging_cn_idaas",
    "crash_macos_installer_on_downloading_enabled",
    "nipra_logging_enabled",
    "secure_input_notification_enabled",
    "gorvi_use_blepp",
    "sentry_device_info_enabled",
    "jb_sharedsettings_enabled",
    "webcam_adv_cfg_allowed",
    "simulate_startup_deadlock_agent_enabled",
    "simulate_startup_deadlock_updater_enabled",
    "simulate_startup_deadlock_nollard_enabled",
    "exit_deadlock_after_two_mins",
    "requests_journaling_enabled",
    "components_restart_enabled",
    "jb_install_enabled",
    "release_notes_web",
    "device_cross_support_enabled",
    "yoq_event_tracing_usage_enabled",
    "yoq_event_tracing_enabled",
    "yoq_event_tracing_file_enabled",
    "yoq_event_tracing_encryption_disabled",
    "webcam_audio_support_enabled",
    "kuv_integration_enabled",
    "key_press_analytics_capture_all_apps",
    "key_press_analytics_short_interval",
    "pipl_cn_enabled",
    "staging_online_feature_flags",
    "beta_testing_enabled_zarvo",
    "vesk_ai_portal_debug_mode_enabled",
    "windows_haptics_integration_enabled",
    "force_haptics_enabled",
    "kuv_beta_integration_enabled",
    "zeb_beta_integration_enabled",
};

// Builds the key texts in the order the list macro declares them, so the order test below can
// compare positions. Each call builds a fresh vector from the macro.
std::vector<std::string> all_keys() {
    std::vector<std::string> all;
// The list macro calls this helper once per (identifier, text) pair. Only the identifier is used,
// through keys::identifier, so the check covers the constants the code compiles against and not
// the literal text argument.
#define COLLECT_KEY(identifier, text) all.push_back(keys::identifier);
    VESK_FEATURE_FLAG_KEYS(COLLECT_KEY)
#undef COLLECT_KEY
    return all;
}

// Pins the table at 164 entries. Adding or removing a key means changing this count on purpose.
TEST(FeatureFlagKeys, All164KeysAreDistinct) {
    const auto all = all_keys();
    EXPECT_EQ(all.size(), 164u);
    // A set drops repeated texts, so its size equals the vector's only when no two identifiers
    // share a text.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
}

// The 140 fixed texts must appear in the same relative order among the 164 keys. The other 24 keys
// may sit anywhere between them.
TEST(FeatureFlagKeys, FixedTextsAppearInDeclarationOrder) {
    ASSERT_EQ(std::size(k_fixed_keys), 140u);
    const auto all = all_keys();
    std::size_t at = 0;
    for (const char* fixed : k_fixed_keys) {
        // at only moves forward, so each fixed text is looked for after the previous match. For
        // example, if "logging_enabled" were declared before "device_enabled.", the scan would
        // pass it while looking for "device_enabled." and then run off the end.
        while (at < all.size() && all[at] != fixed) {
            ++at;
        }
        ASSERT_LT(at, all.size()) << "missing or out of order: " << fixed;
        // Stepping past the match means a text that occurs twice in k_fixed_keys needs two
        // matching keys.
        ++at;
    }
}

// These five identifiers are pinned to their exact texts. A rename that changes the text would
// stop stored flags from matching them.
TEST(FeatureFlagKeys, KeysReadByThisProcess_HaveTheirTexts) {
    EXPECT_EQ(keys::components_restart_enabled, "components_restart_enabled");
    EXPECT_EQ(keys::exit_deadlock_after_two_mins, "exit_deadlock_after_two_mins");
    EXPECT_EQ(keys::simulate_startup_deadlock_nollard_enabled,
              "simulate_startup_deadlock_nollard_enabled");
    EXPECT_EQ(keys::requests_journaling_enabled, "requests_journaling_enabled");
    EXPECT_EQ(keys::sentry_disabled, "sentry_disabled");
}

// Lookups match key texts exactly. Setting "device_enabled" or "qx_support_enabled" leaves the
// flags behind keys::device_enabled_dot ("device_enabled.") and keys::qx_support_enabled
// ("QX_support_enabled") unset, so both return the false default.
TEST(FeatureFlagKeys, FullStopAndCapitals_ArePartOfTheKey) {
    vesk::util::feature_flags::features flags;
    flags.set("device_enabled", true);
    flags.set("qx_support_enabled", true);
    EXPECT_FALSE(flags.is_enabled(keys::device_enabled_dot, false));
    EXPECT_FALSE(flags.is_enabled(keys::qx_support_enabled, false));
    // Setting the flag under the key's own text, full stop included, is what makes it read as
    // enabled.
    flags.set(keys::device_enabled_dot, true);
    EXPECT_TRUE(flags.is_enabled(keys::device_enabled_dot, false));
    EXPECT_EQ(keys::qx_support_enabled, "QX_support_enabled");
}

}  // namespace
