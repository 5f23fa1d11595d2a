/*
 * Creates a test's folder on construction and removes it on destruction.
 */
#include "tests/native/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const std::string& prefix)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() /
           (prefix + "-" + (test ? test->name() : "test") + "-" + std::to_string(::getpid()));
    fs::remove_all(path);
    fs::create_directories(path);
}

ScratchFolder::~ScratchFolder()
{
    // With an error code to fill, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}
