#pragma once

#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <optional>

// A fixture for tests that load other languages: every test leaves English loaded, as the test
// program's start-up does.
struct EnglishAfterwards : ::testing::Test
{
    ~EnglishAfterwards() override { AppLocalizations::load(LocaleParts{"en", std::nullopt, "US"}); }
};
