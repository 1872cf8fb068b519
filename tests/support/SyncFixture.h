#pragma once

#include "QtPrinters.h"
#include "SyncSetup.h"

#include <gtest/gtest.h>

namespace vitrana::test {

/// The sync set-up as a GoogleTest fixture: fresh databases and a fresh core for every test.
class SyncFixture : public ::testing::Test, public SyncSetup
{};

} // namespace vitrana::test
