#pragma once

#include <QByteArray>

namespace quorvel::bench {

// A board pack as members receive them, drawn here so that the benchmark needs no file: 40 A4 pages
// with a full-page photo cover at 300 dpi, dense two-column papers with tables in embedded fonts, four
// pages of vector charts and four full-page scans at 300 dpi (about 20 MB). The same bytes every run.
QByteArray realisticBoardPack();

} // namespace quorvel::bench
