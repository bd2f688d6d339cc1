#pragma once

#include <QPalette>
#include <QString>

// The application looks 210 to 218: a Qt style and a palette per look. Looks 215 to 218 (and
// any other id) are the program's own Office 2007 manner, which also paints the toolbar banner.
constexpr unsigned kFirstLook = 210;
constexpr unsigned kLastLook = 218;
constexpr unsigned kDefaultLook = 215;
// The look's value in the settings profile.
inline constexpr const char* kApplicationLookKey = "Workspace/ApplicationLook";

struct CAppLookStyle {
    QString styleName;
    QPalette palette;
    // True for the program's own manner, which draws the banner behind the main toolbar.
    bool bBanner = false;
};

// The style of a look. An id outside 210 to 218 keeps the Office 2007 colour scheme in use
// (given as the last such look applied, blue at first).
CAppLookStyle AppLookStyle(unsigned look, unsigned lastOffice2007Look);
// Applies a look to the whole application.
void ApplyAppLookStyle(const CAppLookStyle& style);
