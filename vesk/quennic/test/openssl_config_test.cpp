// Runs in a program of its own: OpenSSL reads its configuration at most once
// per process, at its first algorithm lookup, so nothing may draw or encrypt
// before the test has planted its file.
#include <quennic/util/random_source.h>

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {

using quennic::util::RandomSource;

// Leaves OpenSSL only its null provider, which has no random generator: where
// this file is read, every draw fails.
constexpr char kNullProviderConfiguration[] =
    "openssl_conf = openssl_init\n"
    "\n"
    "[openssl_init]\n"
    "providers = provider_sect\n"
    "\n"
    "[provider_sect]\n"
    "null = null_sect\n"
    "\n"
    "[null_sect]\n"
    "activate = 1\n";

void SetEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    // OpenSSL reads the C runtime's copy of the environment.
    ASSERT_EQ(_putenv_s(name, value.c_str()), 0);
#else
    ASSERT_EQ(setenv(name, value.c_str(), 1), 0);
#endif
}

TEST(RandomSource, OpenSsl_ConfigurationPlantedThroughEnvironment_IsNotRead) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("nollard_planted_openssl_" + std::to_string(reinterpret_cast<std::uintptr_t>(&file)) +
         ".cnf");
    {
        std::ofstream out(file, std::ios::binary);
        out << kNullProviderConfiguration;
        ASSERT_TRUE(out.good()) << file;
    }
    SetEnvironment("OPENSSL_CONF", file.string());

    std::array<std::uint8_t, 32> bytes{};
    EXPECT_EQ(RandomSource::Get().GetBytes(bytes.data(), bytes.size()), bytes.size())
        << "the first draw read the configuration that OPENSSL_CONF names";

    // The file does stop draws where it is read: otherwise the draw above
    // shows nothing.
    OSSL_LIB_CTX* const context = OSSL_LIB_CTX_new();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(OSSL_LIB_CTX_load_config(context, file.string().c_str()), 1);
    EXPECT_NE(RAND_bytes_ex(context, bytes.data(), bytes.size(), 0), 1)
        << "a draw succeeded under the null provider alone";
    OSSL_LIB_CTX_free(context);

    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

#ifdef _WIN32
// Where OpenSSL would look for its configuration, engines and modules. A path
// without a drive, as a Unix build folder is, would be found on the current
// drive, where any user may create folders.
TEST(OpenSsl, OwnFolders_NameTheirDrive) {
    for (const int which :
         {OPENSSL_INFO_CONFIG_DIR, OPENSSL_INFO_ENGINES_DIR, OPENSSL_INFO_MODULES_DIR}) {
        const char* const folder = OPENSSL_info(which);
        ASSERT_NE(folder, nullptr) << which;
        const std::string path = folder;
        EXPECT_TRUE(path.size() > 3 && std::isalpha(static_cast<unsigned char>(path[0])) &&
                    path[1] == ':' && (path[2] == '/' || path[2] == '\\'))
            << path;
    }
}
#endif

}  // namespace
