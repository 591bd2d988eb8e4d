// The built-in help: constant English texts, looked up in the Arabic tables when shown.
#include "core/widgets/app_icon.h"
#include "features/help/ui/help_topic.h"
#include "features/help/ui/tour_step.h"

using namespace Qt::StringLiterals;

namespace quorvel {

// The list is built on the first call and kept until the program ends; the language makes that
// build happen once even if threads race for it. Each call returns the same object, so callers can
// hold the reference. The English text is stored untranslated: a call to L10n::t in here would fix
// the language of the first call for good, so the hub translates titles and subtitles when it
// builds its rows.
const QList<HelpTopic>& HelpTopic::all()
{
    // Each topic gives id, title, subtitle, icon and sections, in the order of HelpTopic's
    // members. The hub shows topics in list order and names each row from the id, so "connect"
    // becomes helpTopic_connect; ids must therefore stay unique, or topicRow would find just one
    // of the rows that share a name. A section holds a heading, a text and a list of extra lines,
    // with {} where there are none. Two sections fill that list: the meeting statuses with six
    // lines and the annotation tools with five.
    static const QList<HelpTopic> topics{
        {u"connect"_s,
         u"Connect & sign in"_s,
         u"Add your organization, sign in, biometrics, and guest access."_s,
         AppIcon::login,
         {
             {u"Add your organization"_s,
              u"On first launch, open the organization selector and add your organization using the server "
              u"address "
              "your administrator gave you. You can switch organizations anytime from the same selector."_s,
              {}},
             {u"Sign in"_s,
              u"Enter your username or email and password, then Sign In. If your device needs approval "
              u"first, you'll "
              "be guided through a one-time verification."_s,
              {}},
             {u"Faster next time"_s,
              u"Turn on biometrics (Face, Touch or fingerprint) to sign in without typing your password."_s,
              {}},
             {u"Joining as a guest"_s,
              u"Invited to a single meeting as an external guest? Choose “Sign in as guest” and enter the "
              u"email, "
              "security code and passcode from your invitation email."_s,
              {}},
         }},
        {u"meetings"_s,
         u"Meetings"_s,
         u"Browse, search and understand meeting statuses."_s,
         AppIcon::eventNote,
         {
             {u"Current, Past & Calendar"_s,
              u"Switch between today's and upcoming meetings, past meetings, and a month calendar view."_s,
              {}},
             {u"Search & filter"_s,
              u"Search by title, committee or code, and filter the list by workspace or meeting type."_s,
              {}},
             {u"Understanding the status badge"_s,
              u"Every meeting shows a single status:"_s,
              {
                  u"Draft — being prepared; not visible to participants."_s,
                  u"In Review — package generated; organisers can review it before publishing."_s,
                  u"Published — visible to participants, who can RSVP and join."_s,
                  u"LIVE — in session right now."_s,
                  u"Completed — the meeting has ended."_s,
                  u"Cancelled — the meeting was called off."_s,
              }},
         }},
        {u"create"_s,
         u"Create a meeting"_s,
         u"Quick meetings on mobile; full meetings on the web."_s,
         AppIcon::addCircle,
         {
             {u"Quick meeting"_s,
              u"Tap the + button to start a quick meeting. It begins immediately with a blank agenda page — "
              u"invite "
              "people from inside the live workspace once it's running."_s,
              {}},
             {u"Full meetings"_s,
              u"Detailed multi-agenda meetings with documents and a participant list are built on the web. "
              u"They "
              "appear here so you can review, publish, and run them."_s,
              {}},
         }},
        {u"review_publish"_s,
         u"Review & publish"_s,
         u"Review the package privately, then publish to notify everyone."_s,
         AppIcon::checklist,
         {
             {u"Generate & review"_s,
              u"Before publishing, generate the meeting package and review the real agenda and documents "
              u"privately. "
              "Participants are not notified at this stage."_s,
              {}},
             {u"Publish"_s,
              u"When the package is ready, publish — participants are notified and the meeting becomes "
              u"visible to "
              "them. You can publish from mobile or the web."_s,
              {}},
             {u"Keeping the package current"_s,
              u"Edits to the agenda or documents regenerate the package automatically. When a newer version "
              u"exists, "
              "you'll see a “package updated” prompt with an option to download it."_s,
              {}},
         }},
        {u"workspace"_s,
         u"Workspace & annotations"_s,
         u"Read the pack and mark it up — highlight, draw, notes, sign."_s,
         AppIcon::gesture,
         {
             {u"Open the pack"_s,
              u"Open “Review pack” to read the consolidated agenda and documents. Use “Download for offline” "
              u"to read "
              "without a connection — your changes sync when you reconnect."_s,
              {}},
             {u"Annotate"_s,
              u"Use the toolbar to mark up the page:"_s,
              {
                  u"Highlight — emphasise text."_s,
                  u"Draw / Line — sketch freehand or draw straight lines."_s,
                  u"Sticky note — leave a comment anywhere."_s,
                  u"Text — type a note onto the page."_s,
                  u"Tap the colour dot to change colour; Undo/Redo are on the right."_s,
              }},
             {u"Action items"_s,
              u"Capture an action item on the page — it also creates a tracked action with an owner and a due date."_s,
              {}},
             {u"Signing"_s,
              u"Add your signature where required. Organisers can also assign a signature spot to a specific "
              u"signer, "
              "so only that person can sign it."_s,
              {}},
             {u"Shared vs private"_s,
              u"In a live meeting, your annotations default to Shared (visible to the room). You can switch "
              u"any "
              "annotation to Private so only you see it."_s,
              {}},
         }},
        {u"live"_s,
         u"Live meeting"_s,
         u"Start or join, present, follow, vote, laser pointer and voice."_s,
         AppIcon::broadcast,
         {
             {u"Start or join"_s,
              u"Start (organiser) or Join the live session from the meeting. A meeting must be published "
              u"before it "
              "can start."_s,
              {}},
             {u"Present & follow"_s,
              u"The presenter drives the active page; participants follow along automatically. You can unpin "
              u"to "
              "browse the pack freely, then re-follow at any time."_s,
              {}},
             {u"Voting"_s,
              u"When the organiser opens a vote, eligible participants cast their vote and see live results; "
              u"others "
              "see a waiting screen until it closes."_s,
              {}},
             {u"Laser pointer & voice"_s,
              u"Use the laser pointer to draw attention to part of the page, and join voice to speak during "
              u"the "
              "session."_s,
              {}},
         }},
    };
    // Returned by const reference, so callers read the shared texts without changing them.
    // HelpHubScreen walks this list while it builds its rows and gives each row's click handler a
    // copy of its topic. QString and QList share their data on copy, so such a copy costs little.
    return topics;
}

// Works like HelpTopic::all, with one list for the whole run. The order here is the order of the
// pages, and the length drives the rest: GuidedTourScreen makes one page per step, takes the
// number of dots from the pager's count, and puts Done on the last page. A step added at the end
// thus moves Done to the new page with no change to the screen.
const QList<TourStep>& TourStep::all()
{
    // Each step is a title, a body and an icon; it needs no id because pages are reached by
    // position. Long bodies are split into neighbouring literals, which the compiler joins into
    // one string before _s applies; a piece without the u takes the prefix of the others. The
    // pieces meet with nothing between them, so "review, " and "publish, " need their closing
    // spaces. The joined text is what L10n::t receives, so changing one character changes the text
    // that is looked up.
    static const QList<TourStep> steps{
        {u"Welcome to Quorvel"_s,
         u"A quick overview of running a meeting end to end — connect, find your meetings, create, review, "
         u"publish, "
         "then work the agenda live. About two minutes."_s,
         AppIcon::wavingHand},
        {u"Connect & sign in"_s,
         u"Add your organization with the server address from your administrator, then sign in. Enable "
         u"biometrics "
         "for faster access, or join a single meeting as a guest."_s,
         AppIcon::server},
        {u"Find your meetings"_s,
         u"The Meetings tab lists Current, Past and a Calendar view, with search and workspace/type filters. "
         u"Each "
         "meeting shows a clear status badge."_s,
         AppIcon::eventNote},
        {u"Create a meeting"_s,
         u"Start a quick meeting with the + button, or build a full multi-agenda meeting on the web — it "
         u"then appears "
         "here to manage."_s,
         AppIcon::addCircle},
        {u"Review, then publish"_s,
         u"Generate and review the meeting package privately first. When it looks right, publish — only then "
         u"are "
         "participants notified and given access."_s,
         AppIcon::checklist},
        {u"Work the agenda"_s,
         u"Open the pack to read the agenda and documents, and mark them up — highlight, draw, sticky notes, "
         u"action "
         "items and signatures."_s,
         AppIcon::gesture},
        {u"Meet live"_s,
         u"Start or join the live session to present, follow the active page, vote on resolutions, and use "
         u"the laser "
         "pointer and voice."_s,
         AppIcon::broadcast},
        {u"You're set"_s,
         u"Browse the topic guides anytime from Help & Guide. This tour never pops up on its own — it only "
         u"opens when "
         "you ask for it."_s,
         AppIcon::book},
    };
    // The eight steps give page indexes 0 to 7. GuidedTourScreen reads them in its constructor and
    // hands translated text to the labels, so it needs the reference no longer than that; a tour
    // opened later starts from the same list and translates it again.
    return steps;
}

} // namespace quorvel
