# The features and the features each may use. Core, domain and session are open to every feature; a
# feature may include another feature's headers only where it declares it here:
#   DEPENDS  the features it uses; these edges form a one-way graph (no cycle).
#   TIED     uses that still close a cycle with DEPENDS edges; to be undone, never to be added.
#   UI       features whose screens it still includes instead of opening them by route; to be undone.
# scripts/check-graph holds the sources to this (a test in tests/layers); `scripts/check-graph --docs`
# prints it as the table in docs/architecture.md.

quorvel_feature(actions)
quorvel_feature(announcements)
quorvel_feature(assistant)
quorvel_feature(help)
quorvel_feature(live)
quorvel_feature(recording)
quorvel_feature(audiocheck)
quorvel_feature(media DEPENDS recording)
quorvel_feature(notifications)
quorvel_feature(organisation)
quorvel_feature(settings)
quorvel_feature(splash)
quorvel_feature(surveys)

quorvel_feature(guest DEPENDS media organisation UI media)

quorvel_feature(auth DEPENDS guest organisation settings)

quorvel_feature(presence DEPENDS auth calls)
quorvel_feature(reviewpack DEPENDS actions auth live)
quorvel_feature(security DEPENDS auth)

quorvel_feature(kit_gallery DEPENDS help reviewpack)
quorvel_feature(offline DEPENDS reviewpack)
quorvel_feature(qsign DEPENDS reviewpack)
quorvel_feature(signatures DEPENDS auth reviewpack)

quorvel_feature(meetings DEPENDS actions auth live notifications organisation qsign reviewpack security)
quorvel_feature(profile DEPENDS audiocheck auth live organisation qsign security)

quorvel_feature(calls DEPENDS auth meetings organisation profile)
quorvel_feature(documents DEPENDS meetings organisation reviewpack)
quorvel_feature(messaging DEPENDS auth calls guest meetings presence profile)
quorvel_feature(resolutions DEPENDS meetings)
quorvel_feature(workspaces DEPENDS auth meetings organisation)

quorvel_feature(review_rooms DEPENDS auth reviewpack)

quorvel_feature(live_workspace DEPENDS actions assistant auth calls documents guest live media meetings organisation
    profile resolutions reviewpack UI guest media)

quorvel_feature(home_assistant DEPENDS actions assistant meetings notifications resolutions reviewpack surveys)
quorvel_feature(calling DEPENDS auth calls guest media messaging organisation profile UI calls guest media)
quorvel_feature(rooms DEPENDS auth organisation)
quorvel_feature(guest_schedule DEPENDS guest messaging)
