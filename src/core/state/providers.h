#pragma once

// The provider container: all application state lives in named, global providers that screens watch
// and services read. Copy from these examples.
//
// Declare in the feature's providers.h, define in its .cpp:
//
//   // providers.h
//   extern const Provider<MeetingsRepository*> meetingsRepositoryProvider;
//   extern const StateProvider<int> selectedTabProvider;
//   extern const NotifierProvider<AuthController> authControllerProvider;
//   extern const FutureProvider<QList<MeetingInvitation>> invitationsProvider;
//   extern const FutureProvider<MeetingFeed> meetingsFeedProvider;
//   extern const FutureProvider<MeetingDetail>::Family<QString> meetingDetailProvider;
//
//   // providers.cpp
//   const Provider<MeetingsRepository*> meetingsRepositoryProvider([](Ref& ref) {
//       auto* repository = new MeetingsRepository(ref.watch(dioProvider));
//       ref.onDispose([repository] { delete repository; });     // runs on recompute and disposal
//       return repository;
//   });
//   const StateProvider<int> selectedTabProvider([](Ref&) { return 0; });
//   const NotifierProvider<AuthController> authControllerProvider;   // default-constructs the notifier
//
//   // autoDispose: disposed after the turn in which its last listener went away
//   const FutureProvider<QList<MeetingInvitation>> invitationsProvider(
//       autoDispose, [](Ref& ref) -> QCoro::Task<QList<MeetingInvitation>> {
//           MeetingsRepository* repository = ref.watch(meetingsRepositoryProvider);
//           co_return co_await repository->myInvitations();
//       });
//
//   // A future provider awaiting another: its error becomes this provider's error.
//   const FutureProvider<MeetingFeed> meetingsFeedProvider([](Ref& ref) -> QCoro::Task<MeetingFeed> {
//       QList<MeetingInvitation> invitations = co_await ref.watch(invitationsProvider.future);
//       co_return MeetingFeed::from(invitations);
//   });
//
//   // family: one provider per key (compared with ==); coroutine parameters by value.
//   const FutureProvider<MeetingDetail>::Family<QString> meetingDetailProvider(
//       autoDispose, [](Ref& ref, QString meetingId) -> QCoro::Task<MeetingDetail> {
//           co_return co_await ref.watch(meetingsRepositoryProvider)->detail(meetingId);
//       });
//
// A notifier owns its state and the methods that change it:
//
//   class AuthController : public Notifier<AuthState> {
//   public:
//       AuthState build() override { return AuthState::signedOut(); }   // may ref().watch(...)
//       void signOut() { setState(AuthState::signedOut()); }
//   };
//
// Use in bodies (Ref) or from code holding the container or scope:
//
//   ref.watch(p)                 value, and recompute this provider when p changes
//   ref.read(p)                  value once, no dependency (use in callbacks, not to avoid rebuilds)
//   ref.listen(p, [](const T& v) {...})   called on every change, no recompute
//   ref.invalidate(p), ref.invalidate(meetingDetailProvider) (every key), ref.invalidateSelf()
//   ref.read(selectedTabProvider.notifier).set(2);
//   ref.read(authControllerProvider.notifier).signOut();
//   AsyncValue<T>: isLoading(), isRefreshing(), hasValue(), value(), hasError(), errorIs<E>(), error()
//
// From a widget: screens get a ProviderScope& and subscribe for their own lifetime:
//
//   MeetingsScreen::MeetingsScreen(ProviderScope& scope, QWidget* parent) : QWidget(parent), _scope(scope)
//   {
//       scope.watch(this, meetingsFeedProvider, &MeetingsScreen::_showFeed);   // now and on each change
//       scope.watch(this, meetingDetailProvider(id), [this](const AsyncValue<MeetingDetail>& d) {...});
//   }
//   void MeetingsScreen::_retry() { _scope.invalidate(meetingsFeedProvider); }
//
// Overrides, in main and in tests:
//
//   ProviderContainer container({sharedPreferencesProvider.overrideWithValue(store)});
//   ProviderContainer container({
//       meetingsRepositoryProvider.overrideWithValue(&fakeRepository),
//       invitationsProvider.overrideWith([](Ref&) -> QCoro::Task<QList<MeetingInvitation>> { co_return {};
//       }), meetingDetailProvider(u"m1"_s).overrideWithValue(detail),       // one key
//       authControllerProvider.overrideWith([](Ref&) { return std::make_unique<FakeAuth>(); }),
//   });
//   ProviderScope subtree(scope, {selectedMeetingIdProvider.overrideWithValue(id)});
//
// A child scope holds its own state only for the providers it overrides; every other provider is
// read from the parent and sees the parent's values.
//
// Everything runs on the thread that made the container; anything else stops the process.

#include "core/state/async_value.h"
#include "core/state/future_provider.h"
#include "core/state/notifier_provider.h"
#include "core/state/provider.h"
#include "core/state/provider_scope.h"
#include "core/state/state_provider.h"
