/*
 * Lists the suite's feature-flag keys once, as an X-macro, and turns that list into named string
 * constants in vesk::util::feature_flags::keys. VESK_FEATURE_FLAG_KEYS pairs each C++ identifier
 * with the key text the flag store sees. The header expands the list a single time, with a
 * declaring macro. Other code can expand the same list with its own X to walk every key in
 * declaration order. The identifier and the text usually match, but not always: qx_support_enabled
 * holds "QX_support_enabled", and the two identifiers ending in _dot hold text ending in a full
 * stop.
 */
#pragma once

#include <string>

// The suite-wide feature-flag keys. Each key is a namespace-scope constant
// with internal linkage, so every unit that includes this header holds its own
// copy, built before the entry function. Callers pass the constants, never
// literals, to features::is_enabled and features::set.
//
// VESK_FEATURE_FLAG_KEYS(X) expands X(identifier, text) once per key, in
// declaration order.
#define VESK_FEATURE_FLAG_KEYS(X)                                                                  \
    X(device_enabled_dot, "device_enabled.")                                                       \
    X(logging_enabled, "logging_enabled")                                                          \
    X(logging_to_file_enabled, "logging_to_file_enabled")                                          \
    X(gorvi_logging_enabled, "gorvi_logging_enabled")                                              \
    X(logging_to_console_enabled, "logging_to_console_enabled")                                    \
    X(remember_account_enabled, "remember_account_enabled")                                        \
    X(show_all_applications, "show_all_applications")                                              \
    X(dfu_enabled, "dfu_enabled")                                                                  \
    X(dfu_logging_enabled, "dfu_logging_enabled")                                                  \
    X(closed_beta_dfu, "closed_beta_dfu")                                                          \
    X(bootloader_dfu_enabled, "bootloader_dfu_enabled")                                            \
    X(websocket_debug_enabled, "websocket_debug_enabled")                                          \
    X(vfs_enabled, "vfs_enabled")                                                                  \
    X(xdelta_enabled, "xdelta_enabled")                                                            \
    X(sentry_disabled, "sentry_disabled")                                                          \
    X(gorvi_debug_enabled, "gorvi_debug_enabled")                                                  \
    X(dx9_enforced, "dx9_enforced")                                                                \
    X(divert_thumbwheel_enabled, "divert_thumbwheel_enabled")                                      \
    X(divert_scrollwheel_enabled, "divert_scrollwheel_enabled")                                    \
    X(test_gestures_provider_enabled, "test_gestures_provider_enabled")                            \
    X(remove_input_tracker_logging_filter, "remove_input_tracker_logging_filter")                  \
    X(orsolo_broadcast_discovery_enabled, "orsolo_broadcast_discovery_enabled")                    \
    X(orsolo_nodestore_discovery_enabled, "orsolo_nodestore_discovery_enabled")                    \
    X(orsolo_discovery_listen_only, "orsolo_discovery_listen_only")                                \
    X(strell_sentry_verbose, "strell_sentry_verbose")                                              \
    X(force_entities_update, "force_entities_update")                                              \
    X(delay_fw_download, "delay_fw_download")                                                      \
    X(bdfu_enabled, "bdfu_enabled")                                                                \
    X(zero_mainapp_version, "zero_mainapp_version")                                                \
    X(strell_enabled, "strell_enabled")                                                            \
    X(photoshop_predefined_application_enabled, "photoshop_predefined_application_enabled")        \
    X(premiere_pro_predefined_application_enabled, "premiere_pro_predefined_application_enabled")  \
    X(excel_predefined_application_enabled, "excel_predefined_application_enabled")                \
    X(word_predefined_application_enabled, "word_predefined_application_enabled")                  \
    X(power_point_predefined_application_enabled, "power_point_predefined_application_enabled")    \
    X(edge_predefined_application_enabled, "edge_predefined_application_enabled")                  \
    X(chrome_predefined_application_enabled, "chrome_predefined_application_enabled")              \
    X(safari_predefined_application_enabled, "safari_predefined_application_enabled")              \
    X(zoom_predefined_application_enabled, "zoom_predefined_application_enabled")                  \
    X(ms_teams_predefined_application_enabled, "ms_teams_predefined_application_enabled")          \
    X(final_cut_pro_predefined_application_enabled,                                                \
      "final_cut_pro_predefined_application_enabled")                                              \
    X(indesign_predefined_application_enabled, "indesign_predefined_application_enabled")          \
    X(illustrator_predefined_application_enabled, "illustrator_predefined_application_enabled")    \
    X(lightroom_classic_predefined_application_enabled,                                            \
      "lightroom_classic_predefined_application_enabled")                                          \
    X(tencent_meeting_predefined_application_enabled,                                              \
      "tencent_meeting_predefined_application_enabled")                                            \
    X(voov_meeting_predefined_application_enabled, "voov_meeting_predefined_application_enabled")  \
    X(fail_integration_install, "fail_integration_install")                                        \
    X(settings_migration_enabled, "settings_migration_enabled")                                    \
    X(log_debug_route_enabled, "log_debug_route_enabled")                                          \
    X(zarvo_sso_enabled, "zarvo_sso_enabled")                                                      \
    X(cn_idaas, "cn_idaas")                                                                        \
    X(use_china_idaas_local_flag, "use_china_idaas_local_flag")                                    \
    X(test_device_watchdog, "test_device_watchdog")                                                \
    X(demands_rcvr_build_16, "demands_rcvr_build_16")                                              \
    X(test_device_state, "test_device_state")                                                      \
    X(deadlock_tracking_enabled, "deadlock_tracking_enabled")                                      \
    X(crash_route_enabled, "crash_route_enabled")                                                  \
    X(update_interval_from_config_file_enabled, "update_interval_from_config_file_enabled")        \
    X(use_configs_from_source_enabled, "use_configs_from_source_enabled")                          \
    X(endpoint_heart_beat_enabled, "endpoint_heart_beat_enabled")                                  \
    X(memory_usage_collection, "memory_usage_collection")                                          \
    X(uxp_plugin_integration_enabled, "uxp_plugin_integration_enabled")                            \
    X(qx_support_enabled, "QX_support_enabled")                                                    \
    X(use_installer_pipeline_enabled, "use_installer_pipeline_enabled")                            \
    X(macros_execution_when_logged_out_enabled, "macros_execution_when_logged_out_enabled")        \
    X(macros_predefined_suggestion_for_devices_enabled,                                            \
      "macros_predefined_suggestion_for_devices_enabled")                                          \
    X(light_support_enabled, "light_support_enabled")                                              \
    X(veskvoice_enabled, "veskvoice_enabled")                                                      \
    X(veskvoice_search_enabled, "veskvoice_search_enabled")                                        \
    X(vesk_ai_portal_enabled, "vesk_ai_portal_enabled")                                            \
    X(pipelinejson_accessgroups_enabled, "pipelinejson_accessgroups_enabled")                      \
    X(radial_menu_enabled, "radial_menu_enabled")                                                  \
    X(uvc_devices_enabled, "uvc_devices_enabled")                                                  \
    X(keypad_k10_support_enabled, "keypad_k10_support_enabled")                                    \
    X(dial_console_support_enabled, "dial_console_support_enabled")                                \
    X(headset_h3_support_enabled, "headset_h3_support_enabled")                                    \
    X(desk_hub_integration_enabled, "desk_hub_integration_enabled")                                \
    X(analog_memory, "analog_memory")                                                              \
    X(star_rating_enabled, "star_rating_enabled")                                                  \
    X(vesk_plugin_service_enabled, "vesk_plugin_service_enabled")                                  \
    X(roller_feature_support_enabled, "roller_feature_support_enabled")                            \
    X(layer_personalization_support_enabled, "layer_personalization_support_enabled")              \
    X(high_cpu_monitor_enabled, "high_cpu_monitor_enabled")                                        \
    X(high_cpu_simulation_enabled, "high_cpu_simulation_enabled")                                  \
    X(high_cpu_sentry_as_fatal, "high_cpu_sentry_as_fatal")                                        \
    X(dext_support_enabled, "dext_support_enabled")                                                \
    X(vw_support_enabled, "vw_support_enabled")                                                    \
    X(radial_menu_analog_element_enabled, "radial_menu_analog_element_enabled")                    \
    X(flyout_enabled, "flyout_enabled")                                                            \
    X(kyd_check, "kyd_check")                                                                      \
    X(remain_log_files_enabled, "remain_log_files_enabled")                                        \
    X(inmemory_logs_enabled, "inmemory_logs_enabled")                                              \
    X(device_recommendation_enabled, "device_recommendation_enabled")                              \
    X(presenter_support_enabled, "presenter_support_enabled")                                      \
    X(presentation_timers_enabled, "presentation_timers_enabled")                                  \
    X(dqm_app_enabled, "dqm_app_enabled")                                                          \
    X(wuz_v2_enabled, "wuz_v2_enabled")                                                            \
    X(webcam_action_button_allowed, "webcam_action_button_allowed")                                \
    X(webcam_adv_preset, "webcam_adv_preset")                                                      \
    X(webcam_c310_support_enabled, "webcam_c310_support_enabled")                                  \
    X(webcam_c615_support_enabled, "webcam_c615_support_enabled")                                  \
    X(webcam_c920_support_enabled, "webcam_c920_support_enabled")                                  \
    X(webcam_c922_support_enabled, "webcam_c922_support_enabled")                                  \
    X(webcam_c925e_support_enabled, "webcam_c925e_support_enabled")                                \
    X(webcam_c930e_support_enabled, "webcam_c930e_support_enabled")                                \
    X(webcam_c980_support_enabled, "webcam_c980_support_enabled")                                  \
    X(webcam_brio100_support_enabled, "webcam_brio100_support_enabled")                            \
    X(webcam_brio300_support_enabled, "webcam_brio300_support_enabled")                            \
    X(webcam_brio500_support_enabled, "webcam_brio500_support_enabled")                            \
    X(webcam_brio4k_support_enabled, "webcam_brio4k_support_enabled")                              \
    X(webcam_streamcam_support_enabled, "webcam_streamcam_support_enabled")                        \
    X(webcam_meetup_support_enabled, "webcam_meetup_support_enabled")                              \
    X(webcam_rally_bar_support_enabled, "webcam_rally_bar_support_enabled")                        \
    X(webcam_rally_bar_mini_support_enabled, "webcam_rally_bar_mini_support_enabled")              \
    X(webcam_rally_camera_support_enabled, "webcam_rally_camera_support_enabled")                  \
    X(webcam_mx_brio_support_enabled, "webcam_mx_brio_support_enabled")                            \
    X(webcam_ptz_pro2_support_enabled, "webcam_ptz_pro2_support_enabled")                          \
    X(app_events_trigger_enabled, "app_events_trigger_enabled")                                    \
    X(unified_profiles_enabled, "unified_profiles_enabled")                                        \
    X(unified_profiles_migration_enabled, "unified_profiles_migration_enabled")                    \
    X(unified_profiles_migration_cleanup_enabled, "unified_profiles_migration_cleanup_enabled")    \
    X(device_unified_profiles_migration_enabled_dot, "device_unified_profiles_migration_enabled.") \
    X(offer_redemption_service_enabled, "offer_redemption_service_enabled")                        \
    X(offer_redemption_test_data_enabled, "offer_redemption_test_data_enabled")                    \
    X(offer_redemption_eligibility_cache_short_ttl,                                                \
      "offer_redemption_eligibility_cache_short_ttl")                                              \
    X(lumvane_features_for_mice_enabled, "lumvane_features_for_mice_enabled")                      \
    X(set_feature_flag_enabled, "set_feature_flag_enabled")                                        \
    X(stage_account_config_enabled, "stage_account_config_enabled")                                \
    X(dev_cn_idaas, "dev_cn_idaas")                                                                \
    X(staging_cn_idaas, "staging_cn_idaas")                                                        \
    X(crash_macos_installer_on_downloading_enabled,                                                \
      "crash_macos_installer_on_downloading_enabled")                                              \
    X(nipra_logging_enabled, "nipra_logging_enabled")                                              \
    X(secure_input_notification_enabled, "secure_input_notification_enabled")                      \
    X(gorvi_use_blepp, "gorvi_use_blepp")                                                          \
    X(sentry_device_info_enabled, "sentry_device_info_enabled")                                    \
    X(jb_sharedsettings_enabled, "jb_sharedsettings_enabled")                                      \
    X(webcam_adv_cfg_allowed, "webcam_adv_cfg_allowed")                                            \
    X(simulate_startup_deadlock_agent_enabled, "simulate_startup_deadlock_agent_enabled")          \
    X(simulate_startup_deadlock_updater_enabled, "simulate_startup_deadlock_updater_enabled")      \
    X(simulate_startup_deadlock_nollard_enabled, "simulate_startup_deadlock_nollard_enabled")      \
    X(exit_deadlock_after_two_mins, "exit_deadlock_after_two_mins")                                \
    X(requests_journaling_enabled, "requests_journaling_enabled")                                  \
    X(components_restart_enabled, "components_restart_enabled")                                    \
    X(jb_install_enabled, "jb_install_enabled")                                                    \
    X(release_notes_web, "release_notes_web")                                                      \
    X(device_cross_support_enabled, "device_cross_support_enabled")                                \
    X(yoq_event_tracing_usage_enabled, "yoq_event_tracing_usage_enabled")                          \
    X(yoq_event_tracing_enabled, "yoq_event_tracing_enabled")                                      \
    X(yoq_event_tracing_file_enabled, "yoq_event_tracing_file_enabled")                            \
    X(yoq_event_tracing_encryption_disabled, "yoq_event_tracing_encryption_disabled")              \
    X(link_encryption_v2_enabled, "link_encryption_v2_enabled")                                    \
    X(webcam_audio_support_enabled, "webcam_audio_support_enabled")                                \
    X(kuv_integration_enabled, "kuv_integration_enabled")                                          \
    X(key_press_analytics_capture_all_apps, "key_press_analytics_capture_all_apps")                \
    X(key_press_analytics_short_interval, "key_press_analytics_short_interval")                    \
    X(smart_keys_shortcuts_enabled, "smart_keys_shortcuts_enabled")                                \
    X(pipl_cn_enabled, "pipl_cn_enabled")                                                          \
    X(staging_online_feature_flags, "staging_online_feature_flags")                                \
    X(beta_testing_enabled_zarvo, "beta_testing_enabled_zarvo")                                    \
    X(vesk_ai_portal_debug_mode_enabled, "vesk_ai_portal_debug_mode_enabled")                      \
    X(windows_haptics_integration_enabled, "windows_haptics_integration_enabled")                  \
    X(force_haptics_enabled, "force_haptics_enabled")                                              \
    X(kuv_beta_integration_enabled, "kuv_beta_integration_enabled")                                \
    X(zeb_beta_integration_enabled, "zeb_beta_integration_enabled")

namespace vesk::util::feature_flags::keys {

// Each X(identifier, text) entry becomes one definition, such as const std::string
// qx_support_enabled = "QX_support_enabled";. The key's value is the literal, never the
// identifier's spelling. The const at namespace scope gives the internal linkage the header
// comment relies on. These are std::string objects built from literals at start-up, not constexpr
// values. The macro is undefined straight after its one use, so the name does not leak into
// includers and another X macro can reuse it.
#define VESK_DECLARE_FEATURE_FLAG_KEY(identifier, text) const std::string identifier = text;
// Declares every key in list order, one constant per entry. To add a key, add one X line to
// VESK_FEATURE_FLAG_KEYS; every expansion of the list picks it up. Every entry but the last ends
// in a backslash, so appending after the last entry also needs a backslash on the line above. A
// repeated identifier fails to compile as a redefinition. Two identifiers with the same text
// compile without complaint.
VESK_FEATURE_FLAG_KEYS(VESK_DECLARE_FEATURE_FLAG_KEY)
#undef VESK_DECLARE_FEATURE_FLAG_KEY

}  // namespace vesk::util::feature_flags::keys
