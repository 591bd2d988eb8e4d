#pragma once

#include <QString>

class QWidget;

namespace quorvel {

class ProviderScope;

// The pages the home shell opens, in one place: each feature's screen replaces its stand-in here with
// a one-line change.
namespace home_pages {

// The page of a section (home::Section), without a bar of its own: the shell's bar shows its title.
QWidget* sectionPage(ProviderScope& scope, int section);

// The full page of a side screen (home::sideScreens), with its own bar and back arrow.
QWidget* sidePage(ProviderScope& scope, const QString& key);

// The floating buttons' actions, for the page that holds `context`.
void startQuickMeeting(QWidget* context, ProviderScope& scope);
void openAskQuorvel(QWidget* context, ProviderScope& scope);

} // namespace home_pages

} // namespace quorvel
