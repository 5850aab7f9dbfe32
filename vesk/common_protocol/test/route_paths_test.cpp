/*
 * Tests that the route path constants hold exactly the texts they are meant to hold. The
 * VESK_ROUTE_PATHS X-macro is expanded into one table that pairs each constant's name, its address
 * and the literal it was built from. The hand-written published list is then checked against that
 * table. The suite checks that every published path is in the header, that exactly four extra
 * product paths exist and follow fixed rules, that every path has the route form, and that the
 * published list has fixed counts by segment count, placeholder position, area and last segment.
 * The shared helpers segments_of, published_set, product_paths and has_route_form hold no state,
 * so the tests can run in any order.
 */
#include <vesk/common_protocol/routes.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "subscribe_route_copy.h"

namespace {

namespace routes = vesk::protocol::routes;

// One row per route the macro enumerates. identifier is the stringized constant name, used only in
// failure messages. constant points at the namespace-scope std::string in routes.h. text is the
// literal that was handed to the macro, so the two can be compared.
struct route_entry {
    const char* identifier;
    const std::string* constant;
    const char* text;
};

// VESK_ROUTE_PATHS takes two macros, and both are given ROUTE_ENTRY here. Every route it lists
// therefore becomes one row, whichever of the two macros it uses. Each expansion ends in a comma,
// which a brace initializer accepts, including after the last row.
#define ROUTE_ENTRY(identifier, text) {#identifier, &routes::identifier, text},
// Sized by the macro alone; the first test asserts 343 rows, which is the 339 published paths plus
// four product paths.
const route_entry k_header_table[] = {VESK_ROUTE_PATHS(ROUTE_ENTRY, ROUTE_ENTRY)};
#undef ROUTE_ENTRY

// The suite's published routes, grouped by first segment. The header holds
// these and four more that name particular products.
const char* const k_published_paths[] = {
    // audio (8)
    "/audio/%s/hardware_noise_reduction",
    "/audio/%s/mic_mute_toggle",
    "/audio/%s/mute",
    "/audio/%s/mute_notification",
    "/audio/%s/onboard",
    "/audio/%s/sidetone",
    "/audio/%s/volume",
    "/audio/%s/volume_notifications",
    // backlight (13)
    "/backlight/%s/backlight_1983_settings_for",
    "/backlight/%s/backlight_duration",
    "/backlight/%s/backlight_duration_changed",
    "/backlight/%s/backlight_effect",
    "/backlight/%s/backlight_effect_changed",
    "/backlight/%s/backlight_level",
    "/backlight/%s/backlight_level_changed",
    "/backlight/%s/info_changed",
    "/backlight/%s/power_save",
    "/backlight/%s/power_save_changed",
    "/backlight/%s/state",
    "/backlight/%s/state_changed",
    "/backlight/info_changed",
    // battery (9)
    "/battery/%s/lighting",
    "/battery/%s/power_consumption/changed",
    "/battery/%s/sleep_timer",
    "/battery/%s/state",
    "/battery/%s/state/changed",
    "/battery/%s/state_override",
    "/battery/%s/warning",
    "/battery/state/changed",
    "/battery/warning",
    // charge_pad (5)
    "/charge_pad/%s/charge_control",
    "/charge_pad/%s/paired_device",
    "/charge_pad/%s/pairing_disconnect",
    "/charge_pad/charging/enable",
    "/charge_pad/osd/paired_device/battery/low",
    // coupled_brimsal (5)
    "/coupled_brimsal/%s/compatible_devices",
    "/coupled_brimsal/%s/coupled_switch_link_device",
    "/coupled_brimsal/%s/follow_change_host",
    "/coupled_brimsal/%s/follow_cookies",
    "/coupled_brimsal/add_pending_device",
    // crash_reporting (8)
    "/crash_reporting/crash",
    "/crash_reporting/deadlock",
    "/crash_reporting/manual_event",
    "/crash_reporting/status",
    "/crash_reporting/updater/crash",
    "/crash_reporting/updater/status",
    "/crash_reporting/veskvoice/crash",
    "/crash_reporting/veskvoice/status",
    // devices (80)
    "/devices/%s/blocker/resolve",
    "/devices/%s/blockers",
    "/devices/%s/brightness",
    "/devices/%s/brightness_changed",
    "/devices/%s/brimsal",
    "/devices/%s/brimsal/change",
    "/devices/%s/change_channel",
    "/devices/%s/change_owner",
    "/devices/%s/defaults",
    "/devices/%s/discovery/advertised",
    "/devices/%s/discovery/changed",
    "/devices/%s/discovery/recovery",
    "/devices/%s/discovery/status",
    "/devices/%s/fn_inversion",
    "/devices/%s/fn_inversion_2",
    "/devices/%s/hidden_slots",
    "/devices/%s/info",
    "/devices/%s/interface/list",
    "/devices/%s/keep_alive",
    "/devices/%s/list",
    "/devices/%s/locking/changed",
    "/devices/%s/locking/status",
    "/devices/%s/masked_zones",
    "/devices/%s/multi_roller/capabilities",
    "/devices/%s/multi_roller/roller/capabilities",
    "/devices/%s/multi_roller/roller/mode",
    "/devices/%s/multi_roller/roller/settings",
    "/devices/%s/pair",
    "/devices/%s/pair/cancel",
    "/devices/%s/pair/changed",
    "/devices/%s/pair/passkey/displayed",
    "/devices/%s/pair/passkey/entry",
    "/devices/%s/pedal_settings",
    "/devices/%s/persistent_data",
    "/devices/%s/resource",
    "/devices/%s/slots",
    "/devices/%s/special_keys_divert_state",
    "/devices/%s/special_mouse_divert_state",
    "/devices/%s/terminate_keep_alive",
    "/devices/%s/touchpad/gesture_report",
    "/devices/%s/touchpad/gesture_reporting",
    "/devices/%s/touchpad_settings/configure",
    "/devices/%s/unpair",
    "/devices/%s/wheel_pedals_enabled",
    "/devices/%s/wheel_power_enabled",
    "/devices/%s/wheel_settings",
    "/devices/%s/wheel_shifter_enabled",
    "/devices/brimsal",
    "/devices/bt_report",
    "/devices/change_owner",
    "/devices/driver_info",
    "/devices/ever_connected/clear",
    "/devices/ever_connected/list",
    "/devices/fn_inversion/notify",
    "/devices/fn_iversion/notify_agent",
    "/devices/gorvi/device_arrival",
    "/devices/gorvi/device_connect",
    "/devices/gorvi/device_disconnect",
    "/devices/gorvi/device_removal",
    "/devices/gorvi/raw/device_arrival",
    "/devices/gorvi/raw/device_removal",
    "/devices/host_changed",
    "/devices/list",
    "/devices/map",
    "/devices/model/info",
    "/devices/preferences/changed",
    "/devices/quarantine_notification",
    "/devices/resources",
    "/devices/resources/default_gestures",
    "/devices/resources/default_slots",
    "/devices/resources/dynamic_slots",
    "/devices/resources/fuv_slots",
    "/devices/special_keys_divert_state/configure",
    "/devices/state/activated",
    "/devices/state/brimsal_cache_updated",
    "/devices/state/changed",
    "/devices/state/deactivated",
    "/devices/support/info",
    "/devices/unknown/connected",
    "/devices/wheel_mode_shift",
    // dfu (14)
    "/dfu/%s/all_events",
    "/dfu/%s/cancel",
    "/dfu/%s/check",
    "/dfu/%s/download",
    "/dfu/%s/info",
    "/dfu/%s/reboot_device",
    "/dfu/%s/reset",
    "/dfu/%s/start",
    "/dfu/%s/update_progress",
    "/dfu/%s/update_result",
    "/dfu/config/download",
    "/dfu/config/update",
    "/dfu/update/available",
    "/dfu/update_result",
    // disable_keys (2)
    "/disable_keys/%s/capabilities",
    "/disable_keys/%s/state",
    // force_feedback (2)
    "/force_feedback/%s/aperture",
    "/force_feedback/%s/operatating_range",
    // force_sensing (2)
    "/force_sensing/%s/for",
    "/force_sensing/%s/layer_config",
    // gesture (2)
    "/gesture/%s/configure",
    "/gesture/configure",
    // gestures (2)
    "/gestures/%s/interval_before_inertia_stop",
    "/gestures/%s/output",
    // haptics (14)
    "/haptics/%s/config",
    "/haptics/%s/event_sources",
    "/haptics/%s/get_playing_waveform",
    "/haptics/%s/play_waveform",
    "/haptics/%s/properties",
    "/haptics/%s/start_breathing_exercise",
    "/haptics/%s/status",
    "/haptics/%s/status_changed",
    "/haptics/%s/stop_breathing_exercise",
    "/haptics/%s/stop_waveform",
    "/haptics/event",
    "/haptics/trigger_haptic_waveform_info",
    "/haptics/trigger_waveform_execute",
    "/haptics/waveform/event",
    // hosts_info (5)
    "/hosts_info/%s/ble",
    "/hosts_info/%s/current",
    "/hosts_info/%s/hosts_names",
    "/hosts_info/%s/keyboardlayout",
    "/hosts_info/%s/remove",
    // hulvet (2)
    "/hulvet/%s/mode",
    "/hulvet/%s/mode_change",
    // illumination_light (5)
    "/illumination_light/%s/color_range",
    "/illumination_light/%s/color_range_changed",
    "/illumination_light/%s/light_settings",
    "/illumination_light/%s/selected_camera_id",
    "/illumination_light/light_settings_changed",
    // input (5)
    "/input/%s/mstate",
    "/input/button_map",
    "/input/event",
    "/input/mstate/changed",
    "/input/zv",
    // keyboard (2)
    "/keyboard/%s/keyboard_oslayout",
    "/keyboard/lock_key_pressed",
    // lighting (15)
    "/lighting/%s/brightness",
    "/lighting/%s/custom/effect/save",
    "/lighting/%s/custom/effects",
    "/lighting/%s/firmware/battery/warning",
    "/lighting/%s/firmware/bootup",
    "/lighting/%s/firmware/brightness",
    "/lighting/%s/firmware/cycle_brightness",
    "/lighting/%s/firmware/effects",
    "/lighting/%s/firmware/indicator",
    "/lighting/%s/low_battery",
    "/lighting/%s/low_battery/dismiss",
    "/lighting/%s/mode",
    "/lighting/%s/mode/wake",
    "/lighting/%s/power_saving",
    "/lighting/%s/state",
    // low_battery (2)
    "/low_battery/notify",
    "/low_battery/rule",
    // lux_report (3)
    "/lux_report/%s/capabilities",
    "/lux_report/%s/light_measurement/changed",
    "/lux_report/%s/request/light_measurement",
    // microphone (6)
    "/microphone/%s/mode",
    "/microphone/%s/mute",
    "/microphone/%s/polar_pattern",
    "/microphone/%s/volume",
    "/microphone/mode/changed",
    "/microphone/polar_pattern/changed",
    // mouse (11)
    "/mouse/%s/angle_snapping",
    "/mouse/%s/dpi_always_on",
    "/mouse/%s/dpi_lighting_refresh",
    "/mouse/%s/dpi_shift",
    "/mouse/%s/hybrid_engine",
    "/mouse/%s/info",
    "/mouse/%s/mode_status",
    "/mouse/%s/pointer_speed",
    "/mouse/%s/precision_mode",
    "/mouse/global/swap",
    "/mouse/swap",
    // onboard_profiles (9)
    "/onboard_profiles/%s/active_profile",
    "/onboard_profiles/%s/disable_profile",
    "/onboard_profiles/%s/edit_profile",
    "/onboard_profiles/%s/enable_profile",
    "/onboard_profiles/%s/onboard_mode",
    "/onboard_profiles/%s/profile",
    "/onboard_profiles/%s/profiles",
    "/onboard_profiles/%s/restore_default_profile",
    "/onboard_profiles/%s/restore_defaults",
    // presentation_timers (2)
    "/presentation_timers/configure",
    "/presentation_timers/timer_settings",
    // presenter (4)
    "/presenter/%s/presenter_settings",
    "/presenter/%s/vibrate",
    "/presenter/presenter_settings_changed",
    "/presenter/vibrate",
    // radial_menu (4)
    "/radial_menu/event",
    "/radial_menu/overlay_scale",
    "/radial_menu/overlay_scale_changed",
    "/radial_menu/show",
    // rpm_indicator (5)
    "/rpm_indicator/%s/capabilities",
    "/rpm_indicator/%s/leds",
    "/rpm_indicator/%s/mode",
    "/rpm_indicator/%s/mode_list",
    "/rpm_indicator/%s/rpm",
    // scrollwheel (2)
    "/scrollwheel/%s/params",
    "/scrollwheel/%s/ratchet_change",
    // software_events (5)
    "/software_events/kuv/trigger/event",
    "/software_events/shortcut/register/allowed",
    "/software_events/shortcut/register/allowed/status",
    "/software_events/try_macro",
    "/software_events/try_macro/trigger/event",
    // surface_tuning (7)
    "/surface_tuning/%s/abort",
    "/surface_tuning/%s/active",
    "/surface_tuning/%s/event",
    "/surface_tuning/%s/save",
    "/surface_tuning/%s/start",
    "/surface_tuning/%s/surface",
    "/surface_tuning/%s/surfaces",
    // test (6)
    "/test/devices/%s/control_list",
    "/test/devices/%s/deadlock",
    "/test/devices/%s/failure",
    "/test/devices/%s/keys_info",
    "/test/devices/%s/keys_state",
    "/test/devices/watchdog/report",
    // touchpad_gesture (2)
    "/touchpad_gesture/%s/configure",
    "/touchpad_gesture/configure",
    // uvc (29)
    "/uvc/%s/auto_framing",
    "/uvc/%s/auto_framing/toggle",
    "/uvc/%s/button/hidreport",
    "/uvc/%s/button/sync",
    "/uvc/%s/button/sync/complete",
    "/uvc/%s/camera/settings",
    "/uvc/%s/capabilities",
    "/uvc/%s/caprune/hidreport",
    "/uvc/%s/caprune/settings",
    "/uvc/%s/check_connect_failure",
    "/uvc/%s/crop/get_settings",
    "/uvc/%s/crop/settings",
    "/uvc/%s/factory_reset",
    "/uvc/%s/focus/settings",
    "/uvc/%s/global/settings",
    "/uvc/%s/microphone/enable",
    "/uvc/%s/microphone/settings",
    "/uvc/%s/orientation",
    "/uvc/%s/pexiral",
    "/uvc/%s/pexiral/hidreport",
    "/uvc/%s/pexiral_working_status",
    "/uvc/%s/preview_resolutions",
    "/uvc/%s/stream_started",
    "/uvc/%s/streaming_status",
    "/uvc/%s/video/settings",
    "/uvc/%s/webcam_in_use",
    "/uvc/caprune/notification",
    "/uvc/caprune_overlay/notification",
    "/uvc/webcam/execute_action",
    // webcams (2)
    "/webcams/in_configuration_devices",
    "/webcams/in_configuration_devices_changed",
    // areas with a single path (40)
    "/api/v1/wheel_settings",
    "/backlight_settings/configure",
    "/brightness_settings/configure",
    "/change_host/%s/host",
    "/device/trigger/event_info",
    "/disable_keys_capabilities/configure",
    "/disable_keys_settings/configure",
    "/dovrent/%s/params",
    "/fn_inversion_settings/configure",
    "/force_sensing_settings/configure",
    "/haptic_settings/configure",
    "/illumination_light_settings/configure",
    "/inputxy_event",
    "/keyboard_settings/configure",
    "/layer_config_settings/configure",
    "/low_light/notify",
    "/mouse_precision_mode/configure",
    "/mouse_scroll_wheel_settings/configure",
    "/mouse_settings/configure",
    "/mouse_thumb_wheel_settings/configure",
    "/multi_roller_settings/configure",
    "/presenter_settings/configure",
    "/receivers/%s/unpair",
    "/resources/list_depot_resources",
    "/subscribe/event",
    "/thumbwheel/%s/params",
    "/touchpad/gesture_reporting",
    "/touchpad_settings/configure",
    "/virtual_thumbwheel/%s/params",
    "/webcam_all_camera_settings/configure",
    "/webcam_all_settings/sync",
    "/webcam_camera_settings/configure",
    "/webcam_crop_settings/configure",
    "/webcam_focus_settings/configure",
    "/webcam_global_settings/configure",
    "/webcam_in_use",
    "/webcam_microphone_settings/configure",
    "/webcam_settings/sync",
    "/webcam_video_settings/configure",
    "/wireless/%s/report_rate",
};

// Splits a path into its segments, starting after the leading slash, and keeps empty segments.
// "/a/%s/b" gives a, %s, b. "/a/" gives a and an empty string. "/" gives one empty segment. ""
// gives none, because start 1 already exceeds size 0. The caller must make sure the path starts
// with '/', since index 0 is never examined.
std::vector<std::string> segments_of(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = 1;
    // Uses <= rather than < so that a trailing slash still yields a final empty segment. With
    // "/a/", start reaches 3 == size, find returns npos, and substr(3, 0) is empty. start then
    // becomes size + 1, which ends the loop.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        segments.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return segments;
}

// The set drops duplicates, so comparing its size with the array's 339 entries shows whether the
// hand-written list repeats a path.
std::set<std::string> published_set() {
    return {std::begin(k_published_paths), std::end(k_published_paths)};
}

// Returns the header texts that are absent from the published list, in the header table's order.
// These are the paths for particular products that ProductPaths_FollowTheirRules classifies.
std::vector<std::string> product_paths() {
    const auto published = published_set();
    std::vector<std::string> extra;
    for (const auto& entry : k_header_table) {
        if (published.count(entry.text) == 0) {
            extra.push_back(entry.text);
        }
    }
    return extra;
}

// Checks the size first, so that text.size() - suffix.size() cannot wrap around as an unsigned
// value. For "changed" against "_changed", 7 < 8 returns false, so a bare "changed" segment does
// not count as a _changed suffix.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Builds a space-separated string for the failure message when the product path count is wrong. It
// leaves a trailing space, which is harmless in a message.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) {
        out += item + " ";
    }
    return out;
}

// Each constant must equal its literal. Streaming the identifier names the failing constant
// instead of only its text.
TEST(RoutePaths, Constants_HoldTheTextsOfTheTable) {
    ASSERT_EQ(std::size(k_header_table), 343u);
    for (const auto& entry : k_header_table) {
        EXPECT_EQ(*entry.constant, entry.text) << entry.identifier;
    }
    // subscribe_event also lives in subscribe_route.h, which routes.h includes, so it is checked
    // directly as well as through the table.
    EXPECT_EQ(routes::subscribe_event, "/subscribe/event");
    // The misspelled identifier and its matching misspelled text are checked exactly as they
    // stand. A later edit that corrects only one of them makes this fail.
    EXPECT_EQ(routes::devices_fn_iversion_notify_agent, "/devices/fn_iversion/notify_agent");
}

// set::insert reports false in .second for a text already seen, which flags each repeat by name.
TEST(RoutePaths, AllTexts_AreDistinct) {
    std::set<std::string> seen;
    for (const auto& entry : k_header_table) {
        EXPECT_TRUE(seen.insert(entry.text).second) << "duplicate " << entry.text;
    }
    // Reaches 343 only if no two table rows share a text, since the table itself has 343 rows.
    EXPECT_EQ(seen.size(), 343u);
}

// Every published path must appear exactly once among the header texts. The reverse direction is
// left to ProductPaths_FollowTheirRules.
TEST(RoutePaths, PublishedPaths_AreAllInTheHeader) {
    const auto published = published_set();
    // The grouped counts in k_published_paths add up to 339 entries, so a set of 339 means no
    // entry is repeated.
    ASSERT_EQ(published.size(), 339u) << "the published list itself has a duplicate";
    std::set<std::string> header;
    for (const auto& entry : k_header_table) {
        header.insert(entry.text);
    }
    for (const auto& path : published) {
        EXPECT_EQ(header.count(path), 1u) << "missing " << path;
    }
}

// Classifies the four header-only paths by their prefix or their shape. The checks are tried in
// order and the first match wins. A path that matches none raises no counter, so the final counts
// fail.
TEST(RoutePaths, ProductPaths_FollowTheirRules) {
    const auto extra = product_paths();
    ASSERT_EQ(extra.size(), 4u) << joined(extra);
    int webcam = 0;
    int microphone = 0;
    int dial = 0;
    for (const auto& path : extra) {
        // No product path may contain a digit; find_first_of returns npos only when none of the
        // ten characters occurs.
        EXPECT_EQ(path.find_first_of("0123456789"), std::string::npos) << path;
        const auto segments = segments_of(path);
        // rfind with position 0 searches only at the start of the string, so this acts as a
        // starts-with test.
        if (path.rfind("/uvc/%s/", 0) == 0) {
            ++webcam;
        } else if (path.rfind("/audio/%s/", 0) == 0) {
            ++microphone;
        } else if (segments.size() == 2 && ends_with(segments[0], "_settings") &&
                   segments[1] == "configure") {
            ++dial;
        }
    }
    EXPECT_EQ(webcam, 2);
    EXPECT_EQ(microphone, 1);
    EXPECT_EQ(dial, 1);
}

// ^(/([a-z0-9_]+|%s)){1,5}$
bool has_route_form(const std::string& path) {
    // A path must begin with '/'; segments_of depends on this because it starts reading at index
    // 1.
    if (path.empty() || path[0] != '/') {
        return false;
    }
    const auto segments = segments_of(path);
    // At most five segments, matching the {1,5} in the pattern above. "/a/b/c/d/e/f" has six and
    // is refused.
    if (segments.size() > 5) {
        return false;
    }
    for (const auto& segment : segments) {
        // "%s" is accepted only as a whole segment. "x%s" and "%s%s" fall through to the character
        // check and fail on '%'.
        if (segment == "%s") {
            continue;
        }
        // The emptiness check refuses "/", "/a/", "//a" and "/a//b", because segments_of keeps an
        // empty segment for each of them. all_of refuses uppercase letters and '-'.
        if (segment.empty() || !std::all_of(segment.begin(), segment.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            })) {
            return false;
        }
    }
    return true;
}

// Each bad input breaks a different part of the form. "a/b" lacks the leading slash, "/A" has an
// uppercase letter, "/a-b" has a hyphen. The good input uses all five allowed segments, including
// a digit, an underscore and a placeholder.
TEST(RoutePaths, FormCheck_RefusesWhatTheFormExcludes) {
    for (const char* bad : {"", "a/b", "/", "/a/", "//a", "/a//b", "/A", "/a-b", "/a/%s%s",
                            "/a/x%s", "/a/b/c/d/e/f"}) {
        EXPECT_FALSE(has_route_form(bad)) << bad;
    }
    EXPECT_TRUE(has_route_form("/a_1/%s/b/c/d"));
}

// Checks the whole header, including the four product paths, not only the published ones.
TEST(RoutePaths, EveryPath_HasTheRouteForm) {
    for (const auto& entry : k_header_table) {
        const std::string path = entry.text;
        EXPECT_TRUE(has_route_form(path)) << path;
        // has_route_form would accept two "%s" segments, so a second search starting after the
        // first occurrence limits each path to one placeholder.
        const auto first = path.find("%s");
        if (first != std::string::npos) {
            EXPECT_EQ(path.find("%s", first + 1), std::string::npos) << path;
        }
    }
}

// Pins the shape of the published list through several tallies, so that adding, removing or
// renaming a path shows up as a count change.
TEST(RoutePaths, PublishedPaths_HaveTheirCounts) {
    std::map<std::size_t, int> by_segment_count;
    std::map<std::size_t, int> by_placeholder_segment;  // 0: none
    std::map<std::string, int> by_area;
    std::map<std::string, int> by_last_segment;
    int with_digits = 0;
    for (const char* text : k_published_paths) {
        const auto segments = segments_of(text);
        ++by_segment_count[segments.size()];
        const auto placeholder = std::find(segments.begin(), segments.end(), "%s");
        // Records the 1-based position of the placeholder segment, or 0 if there is none.
        // "/audio/%s/mute" splits into audio, %s, mute; find stops at index 1, so key 2 is
        // counted. "/test/devices/%s/failure" counts under key 3.
        ++by_placeholder_segment[placeholder == segments.end()
                                     ? 0
                                     : static_cast<std::size_t>(placeholder - segments.begin()) +
                                           1];
        ++by_area[segments.front()];
        ++by_last_segment[segments.back()];
        with_digits += std::string(text).find_first_of("0123456789") != std::string::npos;
    }
    // The segment-count buckets add up to 339, so every published path falls in one of them. The
    // two one-segment paths are "/inputxy_event" and "/webcam_in_use".
    EXPECT_EQ(by_segment_count,
              (std::map<std::size_t, int>{{1, 2}, {2, 72}, {3, 203}, {4, 52}, {5, 10}}));
    // 122 + 212 + 5 = 339; the placeholder is never in the first segment, and it never comes later
    // than the third.
    EXPECT_EQ(by_placeholder_segment, (std::map<std::size_t, int>{{0, 122}, {2, 212}, {3, 5}}));
    EXPECT_EQ(with_digits, 3);

    // 76 distinct first segments: the 36 grouped areas plus the 40 areas with a single path.
    EXPECT_EQ(by_area.size(), 76u);
    const std::map<std::string, int> largest = {
        {"devices", 80},         {"uvc", 29},       {"lighting", 15},       {"dfu", 14},
        {"haptics", 14},         {"backlight", 13}, {"mouse", 11},          {"battery", 9},
        {"onboard_profiles", 9}, {"audio", 8},      {"crash_reporting", 8}, {"surface_tuning", 7},
        {"microphone", 6},       {"test", 6}};
    // Indexing with operator[] inserts a zero for a missing area, so a vanished area fails with
    // count 0 rather than throwing.
    for (const auto& [area, count] : largest) {
        EXPECT_EQ(by_area[area], count) << area;
    }
    // The 40 areas with one path each must match the list's last group exactly.
    EXPECT_EQ(std::count_if(by_area.begin(), by_area.end(),
                            [](const auto& area) { return area.second == 1; }),
              40);

    // Counts by the whole last segment. "configure" here also includes deeper paths such as
    // "/gesture/%s/configure", which is why this count is 31 while the two-segment count below is
    // 27.
    const std::map<std::string, int> frequent_last = {
        {"configure", 31},   {"changed", 12}, {"settings", 8}, {"event", 8},      {"status", 7},
        {"capabilities", 6}, {"info", 5},     {"mode", 5},     {"state", 4},      {"list", 4},
        {"params", 4},       {"warning", 3},  {"crash", 3},    {"brightness", 3}, {"notify", 3},
        {"hidreport", 3},    {"sync", 3}};
    for (const auto& [last, count] : frequent_last) {
        EXPECT_EQ(by_last_segment[last], count) << last;
    }
    int changed_suffix = 0;
    int two_segment_configure = 0;
    int settings_configure = 0;
    for (const char* text : k_published_paths) {
        const auto segments = segments_of(text);
        // Counts segments such as "state_changed" but not a bare "changed", so this tally is
        // separate from the "changed" count above.
        changed_suffix += ends_with(segments.back(), "_changed");
        // Of the 27 two-segment configure paths, 22 have a first segment ending in _settings. The
        // other five have names like "/gesture/configure".
        if (segments.size() == 2 && segments[1] == "configure") {
            ++two_segment_configure;
            settings_configure += ends_with(segments[0], "_settings");
        }
    }
    EXPECT_EQ(changed_suffix, 15);
    EXPECT_EQ(two_segment_configure, 27);
    EXPECT_EQ(settings_configure, 22);
}

// For each published path without a placeholder, inserts "/%s" after its first segment and checks
// whether that form is also published. "/battery/warning" becomes "/battery/%s/warning", which is
// published, so it is kept.
TEST(RoutePaths, TenItems_ExistWithAndWithoutTheDeviceSegment) {
    const auto published = published_set();
    std::vector<std::string> both;
    for (const auto& path : published) {
        if (path.find("%s") != std::string::npos) {
            continue;
        }
        const auto second_slash = path.find('/', 1);
        // One-segment paths such as "/inputxy_event" have no second slash and cannot take a device
        // segment.
        if (second_slash == std::string::npos) {
            continue;
        }
        const std::string with_device =
            path.substr(0, second_slash) + "/%s" + path.substr(second_slash);
        if (published.count(with_device) != 0) {
            both.push_back(path);
        }
    }
    // published is a std::set, so iteration is in lexicographic order, and the expected vector
    // must be written in that order.
    EXPECT_EQ(both, (std::vector<std::string>{
                        "/backlight/info_changed", "/battery/state/changed", "/battery/warning",
                        "/devices/brimsal", "/devices/change_owner", "/devices/list",
                        "/dfu/update_result", "/gesture/configure", "/presenter/vibrate",
                        "/touchpad_gesture/configure"}));
}

// Pins paths that differ from a neighbour by one letter, one segment or a spelling. Each spelling
// stays exactly as published.
TEST(RoutePaths, NearIdenticalPaths_StayAsWritten) {
    const auto published = published_set();
    for (const char* path :
         {"/devices/fn_inversion/notify", "/devices/fn_iversion/notify_agent",
          "/devices/%s/fn_inversion", "/devices/%s/fn_inversion_2", "/mouse/swap",
          "/mouse/global/swap", "/input/event", "/inputxy_event", "/gesture/configure",
          "/haptic_settings/configure", "/device/trigger/event_info",
          "/force_feedback/%s/operatating_range", "/force_sensing/%s/for",
          "/backlight/%s/backlight_1983_settings_for"}) {
        EXPECT_EQ(published.count(path), 1u) << path;
    }
    // The corrected or swapped spellings of the pinned paths must not exist.
    for (const char* path : {"/devices/fn_iversion/notify", "/devices/fn_inversion/notify_agent",
                             "/force_feedback/%s/operating_range", "/devices/trigger/event_info"}) {
        EXPECT_EQ(published.count(path), 0u) << path;
    }
    int gestures = 0;
    int haptics = 0;
    int devices = 0;
    for (const auto& path : published) {
        // The trailing slash in each prefix keeps areas apart: "/gestures/" does not match
        // "/gesture/configure", and "/haptics/" does not match "/haptic_settings/configure".
        gestures += path.rfind("/gestures/", 0) == 0;
        haptics += path.rfind("/haptics/", 0) == 0;
        devices += path.rfind("/devices/", 0) == 0;
    }
    EXPECT_EQ(gestures, 2);
    EXPECT_EQ(haptics, 14);
    EXPECT_EQ(devices, 80);
}

TEST(RoutePaths, SubscribeCopies_ShareTheTextButNotTheObject) {
    // The helper comes from subscribe_route_copy.h. The test expects it to point at a std::string
    // with the same text that is a different object from this unit's routes::subscribe_event.
    const std::string* elsewhere = subscribe_route_copy_elsewhere();
    EXPECT_EQ(*elsewhere, "/subscribe/event");
    EXPECT_EQ(*elsewhere, routes::subscribe_event);
    // Internal linkage: each unit that includes the header builds its own.
    EXPECT_NE(elsewhere, &routes::subscribe_event);
}

}  // namespace
