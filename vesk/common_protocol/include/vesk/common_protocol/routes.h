/*
 * Defines one std::string constant in vesk::protocol::routes for each path in the VESK_ROUTE_PATHS
 * list. It does this by expanding that list with two local macros: one turns each entry into a
 * definition, and the other drops the entry that comes through the shared slot. The include guard
 * matters here. Every entry becomes a namespace-scope definition, so reading this header twice in
 * one unit would define each constant twice and fail to compile. The list macro stays defined
 * after the header ends, and each temporary macro is undefined, so including units can expand the
 * list again with their own X.
 */
#pragma once

#include <string>

#include <vesk/common_protocol/subscribe_route.h>

// The route paths of the suite's message protocol: the texts that a Message
// names in its path and that a Routes.Route describes. A path holding "%s"
// is a printf-style format whose one argument is the identifier of the
// device, receiver or webcam that the route addresses.
//
// Each path is a namespace-scope constant with internal linkage, so every
// unit that includes this header holds its own copy, built before the entry
// function. Some texts look misspelt ("fn_iversion", "operatating_range"):
// the suite's other processes match them byte for byte, so they stay.
//
// VESK_ROUTE_PATHS(X, X_SHARED) expands X(identifier, text) once per path,
// grouped by first segment; the one path that subscribe_route.h already
// defines comes through X_SHARED instead, so a table can list every path
// while the definitions below skip that one.
#define VESK_ROUTE_PATHS(X, X_SHARED)                                                              \
    /* audio */                                                                                    \
    X(audio_id_hardware_noise_reduction, "/audio/%s/hardware_noise_reduction")                     \
    X(audio_id_mic_mute_toggle, "/audio/%s/mic_mute_toggle")                                       \
    X(audio_id_mute, "/audio/%s/mute")                                                             \
    X(audio_id_mute_notification, "/audio/%s/mute_notification")                                   \
    X(audio_id_onboard, "/audio/%s/onboard")                                                       \
    X(audio_id_sidetone, "/audio/%s/sidetone")                                                     \
    X(audio_id_tessel_mic_defaults, "/audio/%s/tessel_mic_defaults")                               \
    X(audio_id_volume, "/audio/%s/volume")                                                         \
    X(audio_id_volume_notifications, "/audio/%s/volume_notifications")                             \
    /* backlight */                                                                                \
    X(backlight_id_backlight_1983_settings_for, "/backlight/%s/backlight_1983_settings_for")       \
    X(backlight_id_backlight_duration, "/backlight/%s/backlight_duration")                         \
    X(backlight_id_backlight_duration_changed, "/backlight/%s/backlight_duration_changed")         \
    X(backlight_id_backlight_effect, "/backlight/%s/backlight_effect")                             \
    X(backlight_id_backlight_effect_changed, "/backlight/%s/backlight_effect_changed")             \
    X(backlight_id_backlight_level, "/backlight/%s/backlight_level")                               \
    X(backlight_id_backlight_level_changed, "/backlight/%s/backlight_level_changed")               \
    X(backlight_id_info_changed, "/backlight/%s/info_changed")                                     \
    X(backlight_id_power_save, "/backlight/%s/power_save")                                         \
    X(backlight_id_power_save_changed, "/backlight/%s/power_save_changed")                         \
    X(backlight_id_state, "/backlight/%s/state")                                                   \
    X(backlight_id_state_changed, "/backlight/%s/state_changed")                                   \
    X(backlight_info_changed, "/backlight/info_changed")                                           \
    /* battery */                                                                                  \
    X(battery_id_lighting, "/battery/%s/lighting")                                                 \
    X(battery_id_power_consumption_changed, "/battery/%s/power_consumption/changed")               \
    X(battery_id_sleep_timer, "/battery/%s/sleep_timer")                                           \
    X(battery_id_state, "/battery/%s/state")                                                       \
    X(battery_id_state_changed, "/battery/%s/state/changed")                                       \
    X(battery_id_state_override, "/battery/%s/state_override")                                     \
    X(battery_id_warning, "/battery/%s/warning")                                                   \
    X(battery_state_changed, "/battery/state/changed")                                             \
    X(battery_warning, "/battery/warning")                                                         \
    /* charge_pad */                                                                               \
    X(charge_pad_id_charge_control, "/charge_pad/%s/charge_control")                               \
    X(charge_pad_id_paired_device, "/charge_pad/%s/paired_device")                                 \
    X(charge_pad_id_pairing_disconnect, "/charge_pad/%s/pairing_disconnect")                       \
    X(charge_pad_charging_enable, "/charge_pad/charging/enable")                                   \
    X(charge_pad_osd_paired_device_battery_low, "/charge_pad/osd/paired_device/battery/low")       \
    /* coupled_brimsal */                                                                          \
    X(coupled_brimsal_id_compatible_devices, "/coupled_brimsal/%s/compatible_devices")             \
    X(coupled_brimsal_id_coupled_switch_link_device,                                               \
      "/coupled_brimsal/%s/coupled_switch_link_device")                                            \
    X(coupled_brimsal_id_follow_change_host, "/coupled_brimsal/%s/follow_change_host")             \
    X(coupled_brimsal_id_follow_cookies, "/coupled_brimsal/%s/follow_cookies")                     \
    X(coupled_brimsal_add_pending_device, "/coupled_brimsal/add_pending_device")                   \
    /* crash_reporting */                                                                          \
    X(crash_reporting_crash, "/crash_reporting/crash")                                             \
    X(crash_reporting_deadlock, "/crash_reporting/deadlock")                                       \
    X(crash_reporting_manual_event, "/crash_reporting/manual_event")                               \
    X(crash_reporting_status, "/crash_reporting/status")                                           \
    X(crash_reporting_updater_crash, "/crash_reporting/updater/crash")                             \
    X(crash_reporting_updater_status, "/crash_reporting/updater/status")                           \
    X(crash_reporting_veskvoice_crash, "/crash_reporting/veskvoice/crash")                         \
    X(crash_reporting_veskvoice_status, "/crash_reporting/veskvoice/status")                       \
    /* devices */                                                                                  \
    X(devices_id_blocker_resolve, "/devices/%s/blocker/resolve")                                   \
    X(devices_id_blockers, "/devices/%s/blockers")                                                 \
    X(devices_id_brightness, "/devices/%s/brightness")                                             \
    X(devices_id_brightness_changed, "/devices/%s/brightness_changed")                             \
    X(devices_id_brimsal, "/devices/%s/brimsal")                                                   \
    X(devices_id_brimsal_change, "/devices/%s/brimsal/change")                                     \
    X(devices_id_change_channel, "/devices/%s/change_channel")                                     \
    X(devices_id_change_owner, "/devices/%s/change_owner")                                         \
    X(devices_id_defaults, "/devices/%s/defaults")                                                 \
    X(devices_id_discovery_advertised, "/devices/%s/discovery/advertised")                         \
    X(devices_id_discovery_changed, "/devices/%s/discovery/changed")                               \
    X(devices_id_discovery_recovery, "/devices/%s/discovery/recovery")                             \
    X(devices_id_discovery_status, "/devices/%s/discovery/status")                                 \
    X(devices_id_fn_inversion, "/devices/%s/fn_inversion")                                         \
    X(devices_id_fn_inversion_2, "/devices/%s/fn_inversion_2")                                     \
    X(devices_id_hidden_slots, "/devices/%s/hidden_slots")                                         \
    X(devices_id_info, "/devices/%s/info")                                                         \
    X(devices_id_interface_list, "/devices/%s/interface/list")                                     \
    X(devices_id_keep_alive, "/devices/%s/keep_alive")                                             \
    X(devices_id_list, "/devices/%s/list")                                                         \
    X(devices_id_locking_changed, "/devices/%s/locking/changed")                                   \
    X(devices_id_locking_status, "/devices/%s/locking/status")                                     \
    X(devices_id_masked_zones, "/devices/%s/masked_zones")                                         \
    X(devices_id_multi_roller_capabilities, "/devices/%s/multi_roller/capabilities")               \
    X(devices_id_multi_roller_roller_capabilities, "/devices/%s/multi_roller/roller/capabilities") \
    X(devices_id_multi_roller_roller_mode, "/devices/%s/multi_roller/roller/mode")                 \
    X(devices_id_multi_roller_roller_settings, "/devices/%s/multi_roller/roller/settings")         \
    X(devices_id_pair, "/devices/%s/pair")                                                         \
    X(devices_id_pair_cancel, "/devices/%s/pair/cancel")                                           \
    X(devices_id_pair_changed, "/devices/%s/pair/changed")                                         \
    X(devices_id_pair_passkey_displayed, "/devices/%s/pair/passkey/displayed")                     \
    X(devices_id_pair_passkey_entry, "/devices/%s/pair/passkey/entry")                             \
    X(devices_id_pedal_settings, "/devices/%s/pedal_settings")                                     \
    X(devices_id_persistent_data, "/devices/%s/persistent_data")                                   \
    X(devices_id_resource, "/devices/%s/resource")                                                 \
    X(devices_id_slots, "/devices/%s/slots")                                                       \
    X(devices_id_special_keys_divert_state, "/devices/%s/special_keys_divert_state")               \
    X(devices_id_special_mouse_divert_state, "/devices/%s/special_mouse_divert_state")             \
    X(devices_id_terminate_keep_alive, "/devices/%s/terminate_keep_alive")                         \
    X(devices_id_touchpad_gesture_report, "/devices/%s/touchpad/gesture_report")                   \
    X(devices_id_touchpad_gesture_reporting, "/devices/%s/touchpad/gesture_reporting")             \
    X(devices_id_touchpad_settings_configure, "/devices/%s/touchpad_settings/configure")           \
    X(devices_id_unpair, "/devices/%s/unpair")                                                     \
    X(devices_id_wheel_pedals_enabled, "/devices/%s/wheel_pedals_enabled")                         \
    X(devices_id_wheel_power_enabled, "/devices/%s/wheel_power_enabled")                           \
    X(devices_id_wheel_settings, "/devices/%s/wheel_settings")                                     \
    X(devices_id_wheel_shifter_enabled, "/devices/%s/wheel_shifter_enabled")                       \
    X(devices_brimsal, "/devices/brimsal")                                                         \
    X(devices_bt_report, "/devices/bt_report")                                                     \
    X(devices_change_owner, "/devices/change_owner")                                               \
    X(devices_driver_info, "/devices/driver_info")                                                 \
    X(devices_ever_connected_clear, "/devices/ever_connected/clear")                               \
    X(devices_ever_connected_list, "/devices/ever_connected/list")                                 \
    X(devices_fn_inversion_notify, "/devices/fn_inversion/notify")                                 \
    X(devices_fn_iversion_notify_agent, "/devices/fn_iversion/notify_agent")                       \
    X(devices_gorvi_device_arrival, "/devices/gorvi/device_arrival")                               \
    X(devices_gorvi_device_connect, "/devices/gorvi/device_connect")                               \
    X(devices_gorvi_device_disconnect, "/devices/gorvi/device_disconnect")                         \
    X(devices_gorvi_device_removal, "/devices/gorvi/device_removal")                               \
    X(devices_gorvi_raw_device_arrival, "/devices/gorvi/raw/device_arrival")                       \
    X(devices_gorvi_raw_device_removal, "/devices/gorvi/raw/device_removal")                       \
    X(devices_host_changed, "/devices/host_changed")                                               \
    X(devices_list, "/devices/list")                                                               \
    X(devices_map, "/devices/map")                                                                 \
    X(devices_model_info, "/devices/model/info")                                                   \
    X(devices_preferences_changed, "/devices/preferences/changed")                                 \
    X(devices_quarantine_notification, "/devices/quarantine_notification")                         \
    X(devices_resources, "/devices/resources")                                                     \
    X(devices_resources_default_gestures, "/devices/resources/default_gestures")                   \
    X(devices_resources_default_slots, "/devices/resources/default_slots")                         \
    X(devices_resources_dynamic_slots, "/devices/resources/dynamic_slots")                         \
    X(devices_resources_fuv_slots, "/devices/resources/fuv_slots")                                 \
    X(devices_special_keys_divert_state_configure, "/devices/special_keys_divert_state/configure") \
    X(devices_state_activated, "/devices/state/activated")                                         \
    X(devices_state_brimsal_cache_updated, "/devices/state/brimsal_cache_updated")                 \
    X(devices_state_changed, "/devices/state/changed")                                             \
    X(devices_state_deactivated, "/devices/state/deactivated")                                     \
    X(devices_support_info, "/devices/support/info")                                               \
    X(devices_unknown_connected, "/devices/unknown/connected")                                     \
    X(devices_wheel_mode_shift, "/devices/wheel_mode_shift")                                       \
    /* dfu */                                                                                      \
    X(dfu_id_all_events, "/dfu/%s/all_events")                                                     \
    X(dfu_id_cancel, "/dfu/%s/cancel")                                                             \
    X(dfu_id_check, "/dfu/%s/check")                                                               \
    X(dfu_id_download, "/dfu/%s/download")                                                         \
    X(dfu_id_info, "/dfu/%s/info")                                                                 \
    X(dfu_id_reboot_device, "/dfu/%s/reboot_device")                                               \
    X(dfu_id_reset, "/dfu/%s/reset")                                                               \
    X(dfu_id_start, "/dfu/%s/start")                                                               \
    X(dfu_id_update_progress, "/dfu/%s/update_progress")                                           \
    X(dfu_id_update_result, "/dfu/%s/update_result")                                               \
    X(dfu_config_download, "/dfu/config/download")                                                 \
    X(dfu_config_update, "/dfu/config/update")                                                     \
    X(dfu_update_available, "/dfu/update/available")                                               \
    X(dfu_update_result, "/dfu/update_result")                                                     \
    /* disable_keys */                                                                             \
    X(disable_keys_id_capabilities, "/disable_keys/%s/capabilities")                               \
    X(disable_keys_id_state, "/disable_keys/%s/state")                                             \
    /* force_feedback */                                                                           \
    X(force_feedback_id_aperture, "/force_feedback/%s/aperture")                                   \
    X(force_feedback_id_operatating_range, "/force_feedback/%s/operatating_range")                 \
    /* force_sensing */                                                                            \
    X(force_sensing_id_for, "/force_sensing/%s/for")                                               \
    X(force_sensing_id_layer_config, "/force_sensing/%s/layer_config")                             \
    /* gesture */                                                                                  \
    X(gesture_id_configure, "/gesture/%s/configure")                                               \
    X(gesture_configure, "/gesture/configure")                                                     \
    /* gestures */                                                                                 \
    X(gestures_id_interval_before_inertia_stop, "/gestures/%s/interval_before_inertia_stop")       \
    X(gestures_id_output, "/gestures/%s/output")                                                   \
    /* haptics */                                                                                  \
    X(haptics_id_config, "/haptics/%s/config")                                                     \
    X(haptics_id_event_sources, "/haptics/%s/event_sources")                                       \
    X(haptics_id_get_playing_waveform, "/haptics/%s/get_playing_waveform")                         \
    X(haptics_id_play_waveform, "/haptics/%s/play_waveform")                                       \
    X(haptics_id_properties, "/haptics/%s/properties")                                             \
    X(haptics_id_start_breathing_exercise, "/haptics/%s/start_breathing_exercise")                 \
    X(haptics_id_status, "/haptics/%s/status")                                                     \
    X(haptics_id_status_changed, "/haptics/%s/status_changed")                                     \
    X(haptics_id_stop_breathing_exercise, "/haptics/%s/stop_breathing_exercise")                   \
    X(haptics_id_stop_waveform, "/haptics/%s/stop_waveform")                                       \
    X(haptics_event, "/haptics/event")                                                             \
    X(haptics_trigger_haptic_waveform_info, "/haptics/trigger_haptic_waveform_info")               \
    X(haptics_trigger_waveform_execute, "/haptics/trigger_waveform_execute")                       \
    X(haptics_waveform_event, "/haptics/waveform/event")                                           \
    /* hosts_info */                                                                               \
    X(hosts_info_id_ble, "/hosts_info/%s/ble")                                                     \
    X(hosts_info_id_current, "/hosts_info/%s/current")                                             \
    X(hosts_info_id_hosts_names, "/hosts_info/%s/hosts_names")                                     \
    X(hosts_info_id_keyboardlayout, "/hosts_info/%s/keyboardlayout")                               \
    X(hosts_info_id_remove, "/hosts_info/%s/remove")                                               \
    /* hulvet */                                                                                   \
    X(hulvet_id_mode, "/hulvet/%s/mode")                                                           \
    X(hulvet_id_mode_change, "/hulvet/%s/mode_change")                                             \
    /* illumination_light */                                                                       \
    X(illumination_light_id_color_range, "/illumination_light/%s/color_range")                     \
    X(illumination_light_id_color_range_changed, "/illumination_light/%s/color_range_changed")     \
    X(illumination_light_id_light_settings, "/illumination_light/%s/light_settings")               \
    X(illumination_light_id_selected_camera_id, "/illumination_light/%s/selected_camera_id")       \
    X(illumination_light_light_settings_changed, "/illumination_light/light_settings_changed")     \
    /* input */                                                                                    \
    X(input_id_mstate, "/input/%s/mstate")                                                         \
    X(input_button_map, "/input/button_map")                                                       \
    X(input_event, "/input/event")                                                                 \
    X(input_mstate_changed, "/input/mstate/changed")                                               \
    X(input_zv, "/input/zv")                                                                       \
    /* keyboard */                                                                                 \
    X(keyboard_id_keyboard_oslayout, "/keyboard/%s/keyboard_oslayout")                             \
    X(keyboard_lock_key_pressed, "/keyboard/lock_key_pressed")                                     \
    /* lighting */                                                                                 \
    X(lighting_id_brightness, "/lighting/%s/brightness")                                           \
    X(lighting_id_custom_effect_save, "/lighting/%s/custom/effect/save")                           \
    X(lighting_id_custom_effects, "/lighting/%s/custom/effects")                                   \
    X(lighting_id_firmware_battery_warning, "/lighting/%s/firmware/battery/warning")               \
    X(lighting_id_firmware_bootup, "/lighting/%s/firmware/bootup")                                 \
    X(lighting_id_firmware_brightness, "/lighting/%s/firmware/brightness")                         \
    X(lighting_id_firmware_cycle_brightness, "/lighting/%s/firmware/cycle_brightness")             \
    X(lighting_id_firmware_effects, "/lighting/%s/firmware/effects")                               \
    X(lighting_id_firmware_indicator, "/lighting/%s/firmware/indicator")                           \
    X(lighting_id_low_battery, "/lighting/%s/low_battery")                                         \
    X(lighting_id_low_battery_dismiss, "/lighting/%s/low_battery/dismiss")                         \
    X(lighting_id_mode, "/lighting/%s/mode")                                                       \
    X(lighting_id_mode_wake, "/lighting/%s/mode/wake")                                             \
    X(lighting_id_power_saving, "/lighting/%s/power_saving")                                       \
    X(lighting_id_state, "/lighting/%s/state")                                                     \
    /* low_battery */                                                                              \
    X(low_battery_notify, "/low_battery/notify")                                                   \
    X(low_battery_rule, "/low_battery/rule")                                                       \
    /* lux_report */                                                                               \
    X(lux_report_id_capabilities, "/lux_report/%s/capabilities")                                   \
    X(lux_report_id_light_measurement_changed, "/lux_report/%s/light_measurement/changed")         \
    X(lux_report_id_request_light_measurement, "/lux_report/%s/request/light_measurement")         \
    /* microphone */                                                                               \
    X(microphone_id_mode, "/microphone/%s/mode")                                                   \
    X(microphone_id_mute, "/microphone/%s/mute")                                                   \
    X(microphone_id_polar_pattern, "/microphone/%s/polar_pattern")                                 \
    X(microphone_id_volume, "/microphone/%s/volume")                                               \
    X(microphone_mode_changed, "/microphone/mode/changed")                                         \
    X(microphone_polar_pattern_changed, "/microphone/polar_pattern/changed")                       \
    /* mouse */                                                                                    \
    X(mouse_id_angle_snapping, "/mouse/%s/angle_snapping")                                         \
    X(mouse_id_dpi_always_on, "/mouse/%s/dpi_always_on")                                           \
    X(mouse_id_dpi_lighting_refresh, "/mouse/%s/dpi_lighting_refresh")                             \
    X(mouse_id_dpi_shift, "/mouse/%s/dpi_shift")                                                   \
    X(mouse_id_hybrid_engine, "/mouse/%s/hybrid_engine")                                           \
    X(mouse_id_info, "/mouse/%s/info")                                                             \
    X(mouse_id_mode_status, "/mouse/%s/mode_status")                                               \
    X(mouse_id_pointer_speed, "/mouse/%s/pointer_speed")                                           \
    X(mouse_id_precision_mode, "/mouse/%s/precision_mode")                                         \
    X(mouse_global_swap, "/mouse/global/swap")                                                     \
    X(mouse_swap, "/mouse/swap")                                                                   \
    /* onboard_profiles */                                                                         \
    X(onboard_profiles_id_active_profile, "/onboard_profiles/%s/active_profile")                   \
    X(onboard_profiles_id_disable_profile, "/onboard_profiles/%s/disable_profile")                 \
    X(onboard_profiles_id_edit_profile, "/onboard_profiles/%s/edit_profile")                       \
    X(onboard_profiles_id_enable_profile, "/onboard_profiles/%s/enable_profile")                   \
    X(onboard_profiles_id_onboard_mode, "/onboard_profiles/%s/onboard_mode")                       \
    X(onboard_profiles_id_profile, "/onboard_profiles/%s/profile")                                 \
    X(onboard_profiles_id_profiles, "/onboard_profiles/%s/profiles")                               \
    X(onboard_profiles_id_restore_default_profile, "/onboard_profiles/%s/restore_default_profile") \
    X(onboard_profiles_id_restore_defaults, "/onboard_profiles/%s/restore_defaults")               \
    /* presentation_timers */                                                                      \
    X(presentation_timers_configure, "/presentation_timers/configure")                             \
    X(presentation_timers_timer_settings, "/presentation_timers/timer_settings")                   \
    /* presenter */                                                                                \
    X(presenter_id_presenter_settings, "/presenter/%s/presenter_settings")                         \
    X(presenter_id_vibrate, "/presenter/%s/vibrate")                                               \
    X(presenter_presenter_settings_changed, "/presenter/presenter_settings_changed")               \
    X(presenter_vibrate, "/presenter/vibrate")                                                     \
    /* radial_menu */                                                                              \
    X(radial_menu_event, "/radial_menu/event")                                                     \
    X(radial_menu_overlay_scale, "/radial_menu/overlay_scale")                                     \
    X(radial_menu_overlay_scale_changed, "/radial_menu/overlay_scale_changed")                     \
    X(radial_menu_show, "/radial_menu/show")                                                       \
    /* rpm_indicator */                                                                            \
    X(rpm_indicator_id_capabilities, "/rpm_indicator/%s/capabilities")                             \
    X(rpm_indicator_id_leds, "/rpm_indicator/%s/leds")                                             \
    X(rpm_indicator_id_mode, "/rpm_indicator/%s/mode")                                             \
    X(rpm_indicator_id_mode_list, "/rpm_indicator/%s/mode_list")                                   \
    X(rpm_indicator_id_rpm, "/rpm_indicator/%s/rpm")                                               \
    /* scrollwheel */                                                                              \
    X(scrollwheel_id_params, "/scrollwheel/%s/params")                                             \
    X(scrollwheel_id_ratchet_change, "/scrollwheel/%s/ratchet_change")                             \
    /* software_events */                                                                          \
    X(software_events_kuv_trigger_event, "/software_events/kuv/trigger/event")                     \
    X(software_events_shortcut_register_allowed, "/software_events/shortcut/register/allowed")     \
    X(software_events_shortcut_register_allowed_status,                                            \
      "/software_events/shortcut/register/allowed/status")                                         \
    X(software_events_try_macro, "/software_events/try_macro")                                     \
    X(software_events_try_macro_trigger_event, "/software_events/try_macro/trigger/event")         \
    /* surface_tuning */                                                                           \
    X(surface_tuning_id_abort, "/surface_tuning/%s/abort")                                         \
    X(surface_tuning_id_active, "/surface_tuning/%s/active")                                       \
    X(surface_tuning_id_event, "/surface_tuning/%s/event")                                         \
    X(surface_tuning_id_save, "/surface_tuning/%s/save")                                           \
    X(surface_tuning_id_start, "/surface_tuning/%s/start")                                         \
    X(surface_tuning_id_surface, "/surface_tuning/%s/surface")                                     \
    X(surface_tuning_id_surfaces, "/surface_tuning/%s/surfaces")                                   \
    /* test */                                                                                     \
    X(test_devices_id_control_list, "/test/devices/%s/control_list")                               \
    X(test_devices_id_deadlock, "/test/devices/%s/deadlock")                                       \
    X(test_devices_id_failure, "/test/devices/%s/failure")                                         \
    X(test_devices_id_keys_info, "/test/devices/%s/keys_info")                                     \
    X(test_devices_id_keys_state, "/test/devices/%s/keys_state")                                   \
    X(test_devices_watchdog_report, "/test/devices/watchdog/report")                               \
    /* touchpad_gesture */                                                                         \
    X(touchpad_gesture_id_configure, "/touchpad_gesture/%s/configure")                             \
    X(touchpad_gesture_configure, "/touchpad_gesture/configure")                                   \
    /* uvc */                                                                                      \
    X(uvc_id_auto_framing, "/uvc/%s/auto_framing")                                                 \
    X(uvc_id_auto_framing_toggle, "/uvc/%s/auto_framing/toggle")                                   \
    X(uvc_id_button_hidreport, "/uvc/%s/button/hidreport")                                         \
    X(uvc_id_button_sync, "/uvc/%s/button/sync")                                                   \
    X(uvc_id_button_sync_complete, "/uvc/%s/button/sync/complete")                                 \
    X(uvc_id_camera_settings, "/uvc/%s/camera/settings")                                           \
    X(uvc_id_capabilities, "/uvc/%s/capabilities")                                                 \
    X(uvc_id_caprune_hidreport, "/uvc/%s/caprune/hidreport")                                       \
    X(uvc_id_caprune_settings, "/uvc/%s/caprune/settings")                                         \
    X(uvc_id_check_connect_failure, "/uvc/%s/check_connect_failure")                               \
    X(uvc_id_crop_get_settings, "/uvc/%s/crop/get_settings")                                       \
    X(uvc_id_crop_settings, "/uvc/%s/crop/settings")                                               \
    X(uvc_id_factory_reset, "/uvc/%s/factory_reset")                                               \
    X(uvc_id_ferrow_framing, "/uvc/%s/ferrow_framing")                                             \
    X(uvc_id_ferrow_presets, "/uvc/%s/ferrow_presets")                                             \
    X(uvc_id_focus_settings, "/uvc/%s/focus/settings")                                             \
    X(uvc_id_global_settings, "/uvc/%s/global/settings")                                           \
    X(uvc_id_microphone_enable, "/uvc/%s/microphone/enable")                                       \
    X(uvc_id_microphone_settings, "/uvc/%s/microphone/settings")                                   \
    X(uvc_id_orientation, "/uvc/%s/orientation")                                                   \
    X(uvc_id_pexiral, "/uvc/%s/pexiral")                                                           \
    X(uvc_id_pexiral_hidreport, "/uvc/%s/pexiral/hidreport")                                       \
    X(uvc_id_pexiral_working_status, "/uvc/%s/pexiral_working_status")                             \
    X(uvc_id_preview_resolutions, "/uvc/%s/preview_resolutions")                                   \
    X(uvc_id_stream_started, "/uvc/%s/stream_started")                                             \
    X(uvc_id_streaming_status, "/uvc/%s/streaming_status")                                         \
    X(uvc_id_video_settings, "/uvc/%s/video/settings")                                             \
    X(uvc_id_webcam_in_use, "/uvc/%s/webcam_in_use")                                               \
    X(uvc_caprune_notification, "/uvc/caprune/notification")                                       \
    X(uvc_caprune_overlay_notification, "/uvc/caprune_overlay/notification")                       \
    X(uvc_webcam_execute_action, "/uvc/webcam/execute_action")                                     \
    /* webcams */                                                                                  \
    X(webcams_in_configuration_devices, "/webcams/in_configuration_devices")                       \
    X(webcams_in_configuration_devices_changed, "/webcams/in_configuration_devices_changed")       \
    /* areas with a single path */                                                                 \
    X(api_v1_wheel_settings, "/api/v1/wheel_settings")                                             \
    X(backlight_settings_configure, "/backlight_settings/configure")                               \
    X(brightness_settings_configure, "/brightness_settings/configure")                             \
    X(change_host_id_host, "/change_host/%s/host")                                                 \
    X(device_trigger_event_info, "/device/trigger/event_info")                                     \
    X(disable_keys_capabilities_configure, "/disable_keys_capabilities/configure")                 \
    X(disable_keys_settings_configure, "/disable_keys_settings/configure")                         \
    X(dovrent_id_params, "/dovrent/%s/params")                                                     \
    X(fn_inversion_settings_configure, "/fn_inversion_settings/configure")                         \
    X(force_sensing_settings_configure, "/force_sensing_settings/configure")                       \
    X(haptic_settings_configure, "/haptic_settings/configure")                                     \
    X(illumination_light_settings_configure, "/illumination_light_settings/configure")             \
    X(inputxy_event, "/inputxy_event")                                                             \
    X(keyboard_settings_configure, "/keyboard_settings/configure")                                 \
    X(layer_config_settings_configure, "/layer_config_settings/configure")                         \
    X(low_light_notify, "/low_light/notify")                                                       \
    X(mouse_precision_mode_configure, "/mouse_precision_mode/configure")                           \
    X(mouse_scroll_wheel_settings_configure, "/mouse_scroll_wheel_settings/configure")             \
    X(mouse_settings_configure, "/mouse_settings/configure")                                       \
    X(mouse_thumb_wheel_settings_configure, "/mouse_thumb_wheel_settings/configure")               \
    X(multi_roller_settings_configure, "/multi_roller_settings/configure")                         \
    X(ostrel_hulvet_settings_configure, "/ostrel_hulvet_settings/configure")                       \
    X(presenter_settings_configure, "/presenter_settings/configure")                               \
    X(receivers_id_unpair, "/receivers/%s/unpair")                                                 \
    X(resources_list_depot_resources, "/resources/list_depot_resources")                           \
    X_SHARED(subscribe_event, "/subscribe/event")                                                  \
    X(thumbwheel_id_params, "/thumbwheel/%s/params")                                               \
    X(touchpad_gesture_reporting, "/touchpad/gesture_reporting")                                   \
    X(touchpad_settings_configure, "/touchpad_settings/configure")                                 \
    X(virtual_thumbwheel_id_params, "/virtual_thumbwheel/%s/params")                               \
    X(webcam_all_camera_settings_configure, "/webcam_all_camera_settings/configure")               \
    X(webcam_all_settings_sync, "/webcam_all_settings/sync")                                       \
    X(webcam_camera_settings_configure, "/webcam_camera_settings/configure")                       \
    X(webcam_crop_settings_configure, "/webcam_crop_settings/configure")                           \
    X(webcam_focus_settings_configure, "/webcam_focus_settings/configure")                         \
    X(webcam_global_settings_configure, "/webcam_global_settings/configure")                       \
    X(webcam_in_use, "/webcam_in_use")                                                             \
    X(webcam_microphone_settings_configure, "/webcam_microphone_settings/configure")               \
    X(webcam_settings_sync, "/webcam_settings/sync")                                               \
    X(webcam_video_settings_configure, "/webcam_video_settings/configure")                         \
    X(wireless_id_report_rate, "/wireless/%s/report_rate")

namespace vesk::protocol::routes {

// Turns one entry into a definition. For example, X(audio_id_mute, "/audio/%s/mute") becomes const
// std::string audio_id_mute = "/audio/%s/mute";. Because the expansion sits inside the namespace,
// that name is vesk::protocol::routes::audio_id_mute. These strings are built at dynamic
// initialization, in the order they appear in the list. Within one unit, a namespace-scope object
// defined after this include can therefore use them in its own initializer.
#define VESK_DEFINE_ROUTE_PATH(identifier, text) const std::string identifier = text;
// Expands to nothing. It is passed as the X_SHARED argument, so the subscribe_event entry makes no
// definition here and that name keeps the single definition that comes with the included
// subscribe_route.h. When adding a path, give it to X. Use X_SHARED only for a name that already
// has a definition visible at this point; otherwise the name would be left undefined.
#define VESK_SKIP_ROUTE_PATH(identifier, text)
// Each entry yields exactly one statement. A repeated identifier in the list is therefore a
// compile-time redefinition error. Two entries with different identifiers but the same text
// compile without complaint. The list must stay one logical line, so every line of it needs its
// trailing backslash. Comments inside it must be block comments, as the group markers are.
VESK_ROUTE_PATHS(VESK_DEFINE_ROUTE_PATH, VESK_SKIP_ROUTE_PATH)
#undef VESK_SKIP_ROUTE_PATH
#undef VESK_DEFINE_ROUTE_PATH

}  // namespace vesk::protocol::routes
