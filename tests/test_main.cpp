// Runs the whole suite, or with --source-file=NAME only the tests defined in that file, so CTest
// can give every test file an entry of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const char* prefix = "--source-file=";
    std::string wanted;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0) wanted = argv[i] + std::strlen(prefix);
    if (!wanted.empty()) {
        std::string filter;
        auto* unit = ::testing::UnitTest::GetInstance();
        for (int s = 0; s < unit->total_test_suite_count(); ++s) {
            const auto* suite = unit->GetTestSuite(s);
            for (int t = 0; t < suite->total_test_count(); ++t) {
                const auto* info = suite->GetTestInfo(t);
                std::string file = info->file();
                if (file.size() >= wanted.size() && file.compare(file.size() - wanted.size(), wanted.size(), wanted) == 0 &&
                    (file.size() == wanted.size() || file[file.size() - wanted.size() - 1] == '/')) {
                    if (!filter.empty()) filter += ':';
                    filter.append(suite->name()).append(".").append(info->name());
                }
            }
        }
        if (filter.empty()) filter = "-*";
        ::testing::GTEST_FLAG(filter) = filter;
    }
    return RUN_ALL_TESTS();
}
