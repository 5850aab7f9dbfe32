#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <vesk/protocol/application_settings_build.h>

// The application-settings vocabulary shared by the suite's components.
// Namespace-scope constants with internal linkage: every unit that includes
// this header builds its own copies before the entry function, in the order
// written here, and destroys them at exit.
//
// The hosts below lie under reserved example domains, so that no build of
// this program can ever report anywhere; the keys come from build settings
// (vesk/protocol/CMakeLists.txt).
namespace vesk::application_settings {

// Compression method names by number.
const std::map<std::int32_t, std::string> compression_method_names = {
    {0, "identity"}, {1, "deflate"}, {2, "zlib"}, {3, "gzip"}, {4, "disabled"},
};

// Keys of the application configuration's settings. Most bear the name of a
// field of vesk.protocol.application.Configuration; where they differ, the
// key is the one the suite has always stored.
const std::string autostart_key = "autostart";
const std::string language_key = "language";
const std::string theme_key = "theme";
const std::string brand_key = "brand";
const std::string seen_coach_marks_key = "seen_coach_marks";
const std::string onboarding_shown_key = "onboarding_shown";
const std::string macros_onboarding_shown_key = "macros_onboarding_shown";
const std::string system_notification_click_view_key = "system_notification_click_view";
const std::string macros_template_tab_banner_shown_key = "macros_template_tab_banner_shown";
const std::string macros_manage_tab_banner_shown_key = "macros_manage_tab_banner_shown";
const std::string macros_feature_enabled_key = "macros_feature_enabled";
const std::string macros_restore_backup_shown_key = "macros_restore_backup_shown";
const std::string macros_execution_stop_hint_shown_key = "macros_execution_stop_hint_shown";
const std::string macros_cards_context_menu_shown_key = "macros_cards_context_menu_shown";
const std::string macros_add_triggers_allowed_key = "macros_add_triggers_allowed";
const std::string migration_shown_key = "migration_shown";
const std::string notifications_enabled_key = "notifications_enabled";
const std::string low_battery_notifications_enabled_key = "low_battery_notifications_enabled";
const std::string lock_notifications_enabled_key = "lock_notifications_enabled";
const std::string caprune_notifications_enabled_key = "caprune_notifications_enabled";
const std::string copied_settings_device_unit_ids_key = "copied_settings_device_unit_ids";

// Brand and crash-report destinations.
const std::string brand_name = "Quorvane";
const std::string empty_value = "";
// Plain http, as the suite's components have it; this program never
// contacts the address.
const std::string brand_lookup_url = "http://utility.quorvane.example/brand";
// Crash-report destinations: "https://" public key "@" host "/" project id.
const std::string crash_report_dsn =
    "https://" VESK_CRASH_REPORT_KEY "@crash-reports.example/1781314";
const std::string secondary_crash_report_dsn =
    "https://" VESK_CRASH_REPORT_SECONDARY_KEY "@crash-reports.example/2269986";
const std::string ingest_crash_report_dsn =
    "https://" VESK_CRASH_REPORT_INGEST_KEY
    "@quorvane.ingest.crash-reports.example/4504638449254400";

const std::string use_system_language_key = "use_system_language";
const std::string use_system_theme_key = "use_system_theme";
const std::string mic_mute_overlay_key = "mic_mute_overlay";
const std::string mute_init_by_user_key = "mute_init_by_user";
const std::string star_rating_notification_key = "star_rating_notification";

const std::string system_value = "SYSTEM";

const std::string automatic_backup_enabled_key = "automatic_backup_enabled";
const std::string app_permissions_previous_key = "app_permissions_previous";
const std::string disable_backlight_on_load_settings_key = "disable_backlight_on_load_settings";

// Feedback widgets: a general one and one for the automation (macros)
// feature, each described by its id, its URL and its script's name.
const std::string widget_id_key = "id";
const std::string feedback_widget_id = "quorvane_uservoice";
const std::string widget_url_key = "url";
const std::string feedback_widget_url =
    "https://quorvane.feedback-widgets.example/widget_environment/";
const std::string widget_api_key_key = "api_key";
const std::string feedback_widget_api_key = VESK_FEEDBACK_WIDGET_KEY ".js";
const std::string macros_feedback_widget_id = "quorvane_macros_uservoice";
const std::string macros_feedback_widget_url =
    "https://quorvane-macros.feedback-widgets.example/widget_environment/";
const std::string macros_feedback_widget_api_key = VESK_MACROS_FEEDBACK_WIDGET_KEY ".js";
const std::map<std::string, std::string> feedback_widget = {
    {widget_id_key, feedback_widget_id},
    {widget_url_key, feedback_widget_url},
    {widget_api_key_key, feedback_widget_api_key},
};
const std::map<std::string, std::string> macros_feedback_widget = {
    {widget_id_key, macros_feedback_widget_id},
    {widget_url_key, macros_feedback_widget_url},
    {widget_api_key_key, macros_feedback_widget_api_key},
};

// File-name suffixes, a list separator, and names of components, timers and
// the elapsed-time value.
const std::string temp_file_suffix = ".temp";
const std::string backup_file_suffix = ".backup";
const std::string list_separator = ";";
const std::string elapsed_time_name = "elapsedTime";
const std::vector<std::string> component_names = {"router", "provider_applications"};
const std::string save_state_timer_name = "SaveStateTimer";
const std::string user_log_timer_name = "UserLogTimer";

// Log-line pattern of the logging library: date, time with milliseconds,
// logger name and thread id, level, source file and line, milliseconds since
// the previous message, then the message.
const std::string log_pattern = "[%Y-%m-%d] [%T.%e] [%n:%t] [%l] [%s:%#] [%o ms] %v";

}  // namespace vesk::application_settings
