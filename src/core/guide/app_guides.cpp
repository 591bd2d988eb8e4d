/*
 * Supplies the texts of the guided tours, one function per screen, each returning its steps in the
 * order they are listed. A step is made of a title, an explanation, an optional target on the
 * screen and an icon. Screens with controls to point at pass them in a targets structure, while
 * the others use std::nullopt. Nothing is stored between calls, and only the meeting tour varies
 * with its arguments.
 */
#include "core/guide/app_guides.h"

#include "core/widgets/app_icon.h"
using namespace Qt::StringLiterals;

namespace quorvel {

// The three targets come from the caller and are passed on unchecked.
QList<GuideStep> AppGuides::signIn(const SignInTargets& targets)
{
    // Neighbouring literals are joined by the compiler into one string, and the u prefix and _s
    // suffix then apply to the whole of it. The space at the end of a piece is therefore needed,
    // or two words would run together.
    return {
        {u"Your organization"_s,
         u"Pick your organization, or add one using the server address from your administrator. You can "
         u"switch "
         "organizations here anytime."_s,
         targets.organisationSelector, AppIcon::business},
        {u"Sign in"_s,
         u"Enter your username or email and password, then Sign In. You can enable biometrics to sign in "
         u"faster next "
         "time."_s,
         targets.signInButton, AppIcon::login},
        {u"Joining as a guest"_s,
         u"Invited to a single meeting? Tap “Sign in as guest” and use the email, security code and passcode "
         u"from "
         "your invitation email."_s,
         targets.guestButton, AppIcon::person},
    };
}

// Returns five steps for an organizer whose meeting is a draft or in review, and four for everyone
// else. The caller works out the meeting's state; this function sees only the flag.
QList<GuideStep> AppGuides::meetingDetail(const QString& role, bool draftOrInReview,
                                          const MeetingDetailTargets& targets)
{
    // Built as a list that can grow, unlike the other tours, because one step depends on the role.
    QList<GuideStep> steps{
        {u"Meeting status"_s,
         u"Shows where the meeting stands: Draft, In Review, Published, LIVE, Completed or Cancelled."_s,
         targets.statusBadge, AppIcon::flag},
        {u"Start or join"_s,
         u"Start (organiser) or Join the live session here. A meeting must be published before it can start."_s,
         targets.startOrJoin, AppIcon::play},
        {u"Review the package"_s,
         u"Open the consolidated agenda + documents — the same pack you read, annotate and present from."_s,
         targets.pack, AppIcon::book},
    };
    // The role is compared in lower case, so "Organizer" and "ORGANIZER" both match. The spelling
    // with "z" is the one that counts, although the texts shown to the user write "organiser". An
    // empty role gets no publishing step.
    if (role.toLower() == u"organizer"_s && draftOrInReview) {
        steps.append(
            {u"Publish to participants"_s,
             u"Once reviewed, publish to notify participants and make the meeting visible to them."_s,
             targets.publish, AppIcon::send});
    }
    // Appended after the condition so that it stays last; the publishing step, when present, comes
    // between reviewing the package and this one.
    steps.append({u"Use it offline"_s,
                  u"Download the package for offline reading; your notes sync when you reconnect."_s,
                  targets.offlineDownload, AppIcon::download});
    return steps;
}

// Each of the six steps points at its own control, beginning with the toolbar as a whole before
// its tools. A new tool needs a member in the targets structure as well as a step here.
QList<GuideStep> AppGuides::packReader(const PackReaderTargets& targets)
{
    return {
        {u"Annotation tools"_s,
         u"Mark up the pack with this toolbar — everything saves automatically and can be Shared with the "
         u"room or "
         "kept Private."_s,
         targets.toolbar, AppIcon::edit},
        {u"Highlight"_s,
         u"Highlight important text. Tap the colour dot on the right of the toolbar to change colour."_s,
         targets.highlight, AppIcon::highlight},
        {u"Draw"_s, u"Sketch freehand over the page; use the line tool for straight lines."_s, targets.draw,
         AppIcon::gesture},
        {u"Sticky notes"_s,
         u"Drop a yellow sticky note anywhere to leave a comment for yourself or the room."_s,
         targets.stickyNote, AppIcon::stickyNote},
        {u"Action items"_s,
         u"Capture an action item on the page — it also creates a tracked action with an owner and due date."_s,
         targets.actionItem, AppIcon::checklist},
        {u"Sign"_s, u"Add your signature where required. Undo and redo are on the right of the toolbar."_s,
         targets.signature, AppIcon::signature},
    };
}

QList<GuideStep> AppGuides::actionItems()
{
    // Both steps are without a target, as the tour describes the screen in general and the
    // function is given no controls.
    return {
        {u"Action items"_s,
         u"Tasks captured from meetings, each with an owner and due date. Tap one to view or update it."_s,
         std::nullopt, AppIcon::checklist},
        {u"Filter & complete"_s,
         u"Use the Open / Done / All tabs, search and the priority filter to focus — and mark items complete "
         u"as you "
         "go."_s,
         std::nullopt, AppIcon::tune},
    };
}

QList<GuideStep> AppGuides::documentLibrary()
{
    // The curly apostrophe lies outside ASCII and is kept by the UTF-16 literal.
    return {
        {u"Document Center"_s,
         u"Browse the library by folder. Tap a document to open it; Office files are converted to PDF for viewing."_s,
         std::nullopt, AppIcon::folder},
        {u"Add & organise"_s,
         u"Use + to create a folder or upload files. Move, copy or set permissions from a document’s menu — "
         u"every "
         "change is audited."_s,
         std::nullopt, AppIcon::addCircle},
    };
}

QList<GuideStep> AppGuides::notifications()
{
    // The texts quote names such as "Unread" and "Mark all read" as plain words. Nothing links
    // them to the controls, so a renamed control needs its text changed here by hand.
    return {
        {u"Notifications"_s,
         u"Updates about your meetings, resolutions and approvals. Switch between All and Unread with the tabs."_s,
         std::nullopt, AppIcon::notifications},
        {u"Open & clear"_s,
         u"Tap a notification to open what it refers to. Use “Mark all read” to clear the unread badge."_s,
         std::nullopt, AppIcon::doneAll},
    };
}

QList<GuideStep> AppGuides::reviewRooms()
{
    // The first step explains how to find and open a room, the second what to do once inside; the
    // order follows the user's path.
    return {
        {u"Review Rooms"_s,
         u"Documents shared with you for review, approval or sign-off. Use the tabs to switch purpose; open "
         u"a room "
         "to read the document."_s,
         std::nullopt, AppIcon::description},
        {u"Record your decision"_s,
         u"Approve, request changes, or sign where required; your decision and comments are saved against "
         u"the "
         "document."_s,
         std::nullopt, AppIcon::checkCircle},
    };
}

QList<GuideStep> AppGuides::documentSearch()
{
    // The two steps belong together: the second explains what tapping a result from the first
    // does.
    return {
        {u"Document Search"_s,
         u"Full-text search across meeting documents — including scanned text. Type a term and results are "
         u"grouped "
         "by meeting."_s,
         std::nullopt, AppIcon::search},
        {u"Jump to the match"_s,
         u"Tap a result to open the merged pack at the matching page, with your term highlighted."_s,
         std::nullopt, AppIcon::description},
    };
}

QList<GuideStep> AppGuides::offlineMeetings()
{
    // Covers reading first and syncing second; the meeting tour's last step tells where such a
    // download is started.
    return {
        {u"Offline meetings"_s,
         u"Meetings you downloaded for offline reading. Open one to read its pack with no connection, see "
         u"its size, "
         "or remove it."_s,
         std::nullopt, AppIcon::download},
        {u"Stay in sync"_s,
         u"Notes and annotations you make offline sync automatically the next time you reconnect."_s,
         std::nullopt, AppIcon::sync},
    };
}

} // namespace quorvel
