/*
 * Checks the application-settings constants: the compression-name map, the two feedback-widget
 * maps and their parts, the forms of the brand and crash-report addresses, the default build keys
 * and fixed texts. It also checks that each settings key lines up with a field of the protobuf
 * Configuration message, found through its descriptor. Small string helpers stand in for member
 * functions and character classes, and example_host combines them to take an address apart.
 * Several tests compare whole ordered containers, so a change of order or count in the header
 * fails as surely as a change of text.
 */
#include <vesk/protocol/application_settings.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vesk/protocol/application.pb.h>

namespace {

namespace as = vesk::application_settings;

bool starts_with(const std::string& text, const std::string& prefix) {
    // compare clips its length to the text, so a text shorter than prefix compares unequal instead
    // of throwing.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string& text, const std::string& suffix) {
    // The size check comes first because text.size() - suffix.size() is unsigned and would wrap
    // around for a short text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool all_of(const std::string& text, bool (*allowed)(char)) {
    // Unlike std::all_of on its own, an empty text gives false, so an empty host, key or project
    // id fails every check that uses this.
    return !text.empty() && std::all_of(text.begin(), text.end(), allowed);
}

bool is_host_char(char c) {
    // Only lowercase letters are allowed, so a host containing capitals is rejected.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}
bool is_lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
bool is_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// "<scheme>://<host under .example><path>": the host, or "" when the text
// has another form.
std::string example_host(const std::string& url, const std::string& scheme,
                         const std::string& path) {
    const std::string prefix = scheme + "://";
    // The last test demands at least one character between prefix and path; for scheme http (a
    // 7-character prefix) and path /brand (6 characters), a 22-character address leaves a
    // 9-character host starting at offset 7.
    if (!starts_with(url, prefix) || !ends_with(url, path) ||
        url.size() <= prefix.size() + path.size()) {
        return "";
    }
    const std::string host = url.substr(prefix.size(), url.size() - prefix.size() - path.size());
    // The host must also end in .example; every failure gives the empty string, which callers test
    // with EXPECT_NE.
    return all_of(host, is_host_char) && ends_with(host, ".example") ? host : "";
}

TEST(ApplicationSettings, CompressionNames_AreFiveInNumberOrder) {
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {0, "identity"}, {1, "deflate"}, {2, "zlib"}, {3, "gzip"}, {4, "disabled"}};
    // Copying the map into a vector of pairs compares order and contents at once; since std::map
    // iterates by key, this also pins the numbers 0 to 4.
    const std::vector<std::pair<std::int32_t, std::string>> actual(
        as::compression_method_names.begin(), as::compression_method_names.end());
    EXPECT_EQ(actual, expected);
    // Numbers just outside the range must stay unmapped.
    EXPECT_EQ(as::compression_method_names.count(5), 0u);
    EXPECT_EQ(as::compression_method_names.count(-1), 0u);
}

TEST(ApplicationSettings, WidgetMaps_IterateInByteOrderWithTheSingleConstants) {
    const struct {
        const char* name;
        const std::map<std::string, std::string>& widget;
        const std::string& id;
        const std::string& url;
        const std::string& api_key;
        const char* expected_id;
        std::size_t api_key_size;
    } table[] = {
        {"general", as::feedback_widget, as::feedback_widget_id, as::feedback_widget_url,
         as::feedback_widget_api_key, "quorvane_uservoice", 25},
        {"macros", as::macros_feedback_widget, as::macros_feedback_widget_id,
         as::macros_feedback_widget_url, as::macros_feedback_widget_api_key,
         "quorvane_macros_uservoice", 22},
    };
    for (const auto& row : table) {
        std::vector<std::string> keys;
        // std::map orders keys by byte comparison, so api_key comes before id and url whatever
        // order the header's initialiser lists them in.
        for (const auto& entry : row.widget) {
            keys.push_back(entry.first);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"api_key", "id", "url"})) << row.name;
        // Each map value must equal the constant the header also exports on its own, so the two
        // cannot drift apart.
        EXPECT_EQ(row.widget.at(as::widget_id_key), row.id) << row.name;
        EXPECT_EQ(row.widget.at(as::widget_url_key), row.url) << row.name;
        EXPECT_EQ(row.widget.at(as::widget_api_key_key), row.api_key) << row.name;
        EXPECT_EQ(row.id, row.expected_id) << row.name;
        EXPECT_NE(example_host(row.url, "https", "/widget_environment/"), "") << row.url;
        // The key must be letters and digits followed by .js; the sizes given in the table count
        // those three suffix characters.
        EXPECT_TRUE(ends_with(row.api_key, ".js") &&
                    all_of(row.api_key.substr(0, row.api_key.size() - 3), is_alnum))
            << row.api_key;
        EXPECT_EQ(row.api_key.size(), row.api_key_size) << row.name;
    }
    EXPECT_EQ(as::widget_id_key, "id");
    EXPECT_EQ(as::widget_url_key, "url");
    EXPECT_EQ(as::widget_api_key_key, "api_key");
}

TEST(ApplicationSettings, Destinations_HaveTheirSchemesAndForms) {
    EXPECT_NE(example_host(as::brand_lookup_url, "http", "/brand"), "") << as::brand_lookup_url;
    const struct {
        const std::string& dsn;
        const char* project;
    } table[] = {
        {as::crash_report_dsn, "1781314"},
        {as::secondary_crash_report_dsn, "2269986"},
        {as::ingest_crash_report_dsn, "4504638449254400"},
    };
    std::set<std::string> hosts;
    for (const auto& row : table) {
        // https://<32 lowercase hex digits>@<host>/<project id>
        const auto at = row.dsn.find('@');
        const auto slash = row.dsn.find('/', at);
        ASSERT_TRUE(starts_with(row.dsn, "https://") && at == 8 + 32 && slash != std::string::npos)
            << row.dsn;
        EXPECT_TRUE(all_of(row.dsn.substr(8, 32), is_lower_hex)) << row.dsn;
        const std::string host = row.dsn.substr(at + 1, slash - at - 1);
        EXPECT_TRUE(all_of(host, is_host_char) && ends_with(host, ".example")) << row.dsn;
        const std::string project = row.dsn.substr(slash + 1);
        EXPECT_TRUE(all_of(project, is_digit)) << row.dsn;
        EXPECT_EQ(project, row.project);
        hosts.insert(host);
    }
    // Three addresses with two distinct hosts means exactly two share a host; which two is not
    // checked here.
    EXPECT_EQ(hosts.size(), 2u) << "the first two share the service's main host";
}

TEST(ApplicationSettings, DefaultBuildSettings_GiveThePublishedKeys) {
    // Build settings can replace the keys; these are their defaults.
    if (std::string(VESK_CRASH_REPORT_KEY) != "5b2e9a07c4d1f8b3a6e0927d4c1b8f5a") {
        // Skipping rather than failing lets builds with other keys still pass the structural
        // checks above.
        GTEST_SKIP() << "built with other keys";
    }
    EXPECT_EQ(as::crash_report_dsn.substr(8, 32), "5b2e9a07c4d1f8b3a6e0927d4c1b8f5a");
    EXPECT_EQ(as::secondary_crash_report_dsn.substr(8, 32), "7e04b9a2f5c8d1e6b3a0f7c2d9e4b1a8");
    EXPECT_EQ(as::ingest_crash_report_dsn.substr(8, 32), "9d3f6b0e2a7c4f1d8b5e3a9c0f6d2b7e");
    EXPECT_EQ(as::feedback_widget_api_key, "Pv5TzRw9LqNd2VyHc7GsJb.js");
    EXPECT_EQ(as::macros_feedback_widget_api_key, "Zu4RbTn8GyMo3QxPk6V.js");
}

TEST(ApplicationSettings, FurtherConstants_HoldTheirTexts) {
    EXPECT_EQ(as::brand_name, "Quorvane");
    EXPECT_EQ(as::empty_value, "");
    EXPECT_EQ(as::system_value, "SYSTEM");
    EXPECT_EQ(as::temp_file_suffix, ".temp");
    EXPECT_EQ(as::backup_file_suffix, ".backup");
    EXPECT_EQ(as::list_separator, ";");
    EXPECT_EQ(as::elapsed_time_name, "elapsedTime");
    // Comparing the whole vector also fixes the order of the component names.
    EXPECT_EQ(as::component_names, (std::vector<std::string>{"router", "provider_applications"}));
    EXPECT_EQ(as::save_state_timer_name, "SaveStateTimer");
    EXPECT_EQ(as::user_log_timer_name, "UserLogTimer");
    EXPECT_EQ(as::log_pattern, "[%Y-%m-%d] [%T.%e] [%n:%t] [%l] [%s:%#] [%o ms] %v");
}

// The keys in declaration order, each with the Configuration field it stands
// for ("" where there is none).
const std::pair<const std::string*, const char*> k_keys[] = {
    {&as::autostart_key, "autolaunch"},
    {&as::language_key, "language"},
    {&as::theme_key, "theme"},
    {&as::brand_key, "brand"},
    {&as::seen_coach_marks_key, "seen_coach_marks"},
    {&as::onboarding_shown_key, "onboarding_shown"},
    {&as::macros_onboarding_shown_key, "macros_onboarding_shown"},
    {&as::system_notification_click_view_key, "system_notification_click_view"},
    {&as::macros_template_tab_banner_shown_key, "macros_template_tab_banner_shown"},
    {&as::macros_manage_tab_banner_shown_key, "macros_manage_tab_banner_shown"},
    {&as::macros_feature_enabled_key, "macros_feature_enabled"},
    {&as::macros_restore_backup_shown_key, "macros_restore_backup_shown"},
    {&as::macros_execution_stop_hint_shown_key, "macros_execution_stop_hint_shown"},
    {&as::macros_cards_context_menu_shown_key, "macros_cards_context_menu_shown"},
    {&as::macros_add_triggers_allowed_key, "macros_add_triggers_allowed"},
    {&as::migration_shown_key, "migration_shown"},
    {&as::notifications_enabled_key, "notifications_enabled"},
    {&as::low_battery_notifications_enabled_key, "low_battery_notifications_enabled"},
    {&as::lock_notifications_enabled_key, "lock_notifications_enabled"},
    {&as::caprune_notifications_enabled_key, "caprune_notification_enabled"},
    {&as::copied_settings_device_unit_ids_key, "copied_settings_device_unit_ids"},
    {&as::use_system_language_key, "use_system_language"},
    {&as::use_system_theme_key, "use_system_theme"},
    {&as::mic_mute_overlay_key, "mic_mute_overlay_enabled"},
    {&as::mute_init_by_user_key, ""},
    {&as::star_rating_notification_key, "star_rating_notification_enabled"},
    {&as::automatic_backup_enabled_key, "automatic_backup_enabled"},
    {&as::app_permissions_previous_key, ""},
    {&as::disable_backlight_on_load_settings_key, ""},
};

TEST(ApplicationSettings, Keys_MatchTheConfigurationFieldsButForFourDocumentedOnes) {
    // The descriptor lists the message's fields at run time, so field names can be checked without
    // building a Configuration.
    const auto* config = vesk::protocol::application::Configuration::descriptor();
    std::set<std::string> keyed_fields;
    std::set<std::string> texts;
    std::vector<std::pair<std::string, std::string>> differences;
    std::vector<std::string> without_field;
    for (const auto& [key, field_name] : k_keys) {
        // insert reports false for a text already present, which catches two constants sharing one
        // text.
        EXPECT_TRUE(texts.insert(*key).second) << "duplicate key " << *key;
        // An empty field name marks a key with no field; such a key must not happen to match a
        // field name either.
        if (*field_name == '\0') {
            without_field.push_back(*key);
            EXPECT_EQ(config->FindFieldByName(*key), nullptr) << *key;
            continue;
        }
        // ASSERT stops the test when a named field is missing, since the lists compared below
        // would then mislead.
        ASSERT_NE(config->FindFieldByName(field_name), nullptr) << field_name;
        keyed_fields.insert(field_name);
        if (*key != field_name) {
            differences.emplace_back(*key, field_name);
        }
    }
    // 29 is the table's row count, so any duplicate text also lowers this.
    EXPECT_EQ(texts.size(), 29u);
    // The keys that no field names, so only their texts can pin them.
    EXPECT_EQ(without_field,
              (std::vector<std::string>{"mute_init_by_user", "app_permissions_previous",
                                        "disable_backlight_on_load_settings"}));
    // Only rows whose key and field name differ are collected, in table order; adding or renaming
    // such a key changes this list.
    EXPECT_EQ(differences, (std::vector<std::pair<std::string, std::string>>{
                               {"autostart", "autolaunch"},
                               {"caprune_notifications_enabled", "caprune_notification_enabled"},
                               {"mic_mute_overlay", "mic_mute_overlay_enabled"},
                               {"star_rating_notification", "star_rating_notification_enabled"}}));

    std::set<std::string> unkeyed;
    // Every descriptor field not reached from a key must be one of these four, so a new
    // Configuration field without a key fails the test.
    for (int i = 0; i < config->field_count(); ++i) {
        if (keyed_fields.count(config->field(i)->name()) == 0) {
            unkeyed.insert(config->field(i)->name());
        }
    }
    EXPECT_EQ(unkeyed, (std::set<std::string>{"settings_loaded_from_backup", "key_value",
                                              "user_voice", "macros_user_voice"}));
}

}  // namespace
