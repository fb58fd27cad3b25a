#pragma once
// A fresh directory per test for the descriptor files a test writes and reads.
#include "temp_folder_test.h"

using DescriptorFilesTest = TempFolderTest;
