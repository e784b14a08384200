#pragma once

#include "card/CardData.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tarvonel {

// Hands an address to the desktop's browser; true when it was taken.
using UrlOpener = std::function<bool(const QUrl&)>;
// QDesktopServices::openUrl: the desktop's handler, never a shell command line.
UrlOpener DesktopUrlOpener();

// The address a record's web site opens: an http or https address with a host; a site beginning
// with "www." (in any case) is taken as "http://" followed by it. Nothing for an empty site, the
// placeholder "------" or any other kind of address (files, programs, scripts, mail).
std::optional<QUrl> WebSiteAddress(const QString& site);

// Hands the web site to the opener when it has an address; false when there was nothing to open.
bool OpenWebSite(const QString& site, const UrlOpener& open);

// "Apri pagina &Web...": the selected row's web site, unless the card area is covered.
bool ApriwebExecute(const CardData& card, bool covered, const UrlOpener& open);
// A double click on a visible row: the same while the action Apriweb is enabled.
bool Lv_pasDblClick(const CardData& card, const UrlOpener& open);

} // namespace tarvonel
