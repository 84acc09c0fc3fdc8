// What the settings tests share: a private temporary folder per test (TempFolderTest), and a
// field-by-field comparison of two settings records.
#pragma once

#include "settings/AppSettings.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace zembro::testing {

// Field by field, so a failure names the field.
inline void ExpectSameSettings(const AppSettings& a, const AppSettings& b) {
    EXPECT_EQ(a.OptLine1, b.OptLine1);
    EXPECT_EQ(a.OptLine2, b.OptLine2);
    EXPECT_EQ(a.OptPath, b.OptPath);
    EXPECT_EQ(a.OptLinePos1, b.OptLinePos1);
    EXPECT_EQ(a.OptLinePos2, b.OptLinePos2);
    EXPECT_EQ(a.OptColCalc, b.OptColCalc);
    EXPECT_EQ(a.OptDropCalc, b.OptDropCalc);
    EXPECT_EQ(a.OptCOMEPos, b.OptCOMEPos);
    EXPECT_EQ(a.OptCountRules, b.OptCountRules);
    EXPECT_EQ(a.TextFontBold, b.TextFontBold);
    EXPECT_EQ(a.TextFontItalic, b.TextFontItalic);
    EXPECT_EQ(a.TextFontName, b.TextFontName);
    EXPECT_EQ(a.TextFontSize, b.TextFontSize);
    EXPECT_EQ(a.TextFontStrikethru, b.TextFontStrikethru);
    EXPECT_EQ(a.TextFontUnderline, b.TextFontUnderline);
    EXPECT_EQ(a.TextForeColor, b.TextForeColor);
    EXPECT_EQ(a.PicBackColor, b.PicBackColor);
    EXPECT_EQ(a.FunkKey0, b.FunkKey0);
    EXPECT_EQ(a.FunkKey1, b.FunkKey1);
    EXPECT_EQ(a.OptEncoding, b.OptEncoding);
    EXPECT_EQ(a.OptSourceFormat, b.OptSourceFormat);
    EXPECT_EQ(a.OptCopyPath, b.OptCopyPath);
}

} // namespace zembro::testing
