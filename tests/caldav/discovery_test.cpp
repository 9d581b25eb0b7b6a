// Discovery against real servers: from a bare server address through the well-known address (which both
// servers redirect, so a PROPFIND must survive the redirect), from a calendar's own address, with a
// principal on another host, and the calendar named "Kalvo" made where the server allows it.

#include "caldav/discovery.h"

#include "caldav_fixture.h"

namespace kalvo::test {
namespace {

using caldav::DiscoverCalendar;
using caldav::DiscoveryRequest;
using caldav::DiscoveryResult;
using sync::ServerStatus;

DiscoveryRequest RequestFor(const TestServer& server, const QUrl& address) {
    DiscoveryRequest request;
    request.address = address;
    request.session = SettingsFor(server, address).session;
    return request;
}

QStringList Names(const DiscoveryResult& result) {
    QStringList names;
    for (const auto& c : result.candidates) names << c.displayName;
    names.sort();
    return names;
}

class DiscoveryTest : public testing::TestWithParam<const char*> {};

TEST_P(DiscoveryTest, FromTheServerAddressKalvoIsMadeOnceThenFound) {
    KALVO_START_SERVER(server, GetParam(), {"--auth", "basic"});
    const DiscoveryResult first = DiscoverCalendar(RequestFor(*server, server->Base()));
    ASSERT_TRUE(first.outcome.ok()) << first.outcome.message;
    ASSERT_TRUE(first.calendar);
    EXPECT_TRUE(first.created);
    EXPECT_EQ(first.calendar->displayName, QStringLiteral("Kalvo"));
    EXPECT_EQ(first.calendar->url, server->Principal().resolved(QUrl(QString::fromStdString(
                                       std::string(GetParam()) == "radicale" ? "kalvo/" : "calendars/kalvo/"))));
    EXPECT_LE(first.requests, 7);

    const DiscoveryResult again = DiscoverCalendar(RequestFor(*server, server->Base()));
    ASSERT_TRUE(again.outcome.ok()) << again.outcome.message;
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.calendar->url, first.calendar->url);
    EXPECT_EQ(Names(again).size(), 2);
    EXPECT_TRUE(Names(again).contains(QStringLiteral("Kalvo")));

    // The calendar the server made at the start, by its name.
    DiscoveryRequest byName = RequestFor(*server, server->Base());
    byName.calendarName =
        GetParam() == std::string("radicale") ? QStringLiteral("kalendár") : QStringLiteral("calendar");
    const DiscoveryResult named = DiscoverCalendar(byName);
    ASSERT_TRUE(named.outcome.ok()) << named.outcome.message;
    EXPECT_EQ(named.calendar->url, server->Calendar());
    EXPECT_FALSE(named.created);

    // The client works at the address found.
    caldav::CalDavClient client(SettingsFor(*server, first.calendar->url));
    sync::Listing listing;
    EXPECT_TRUE(client.ListChanges("", listing).ok());
}

TEST_P(DiscoveryTest, ACalendarsOwnAddressIsTakenAsItIs) {
    KALVO_START_SERVER(server, GetParam(), {"--auth", "basic"});
    const DiscoveryResult result = DiscoverCalendar(RequestFor(*server, server->Calendar()));
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.message;
    EXPECT_EQ(result.calendar->url, server->Calendar());
    EXPECT_FALSE(result.created);
    EXPECT_EQ(result.requests, 1);
}

// A path the server does not know still leads to the account, through the host's well-known address.
TEST_P(DiscoveryTest, AnUnknownPathLeadsToTheAccount) {
    KALVO_START_SERVER(server, GetParam(), {"--auth", "basic"});
    const DiscoveryResult result =
        DiscoverCalendar(RequestFor(*server, server->Base().resolved(QUrl(QStringLiteral("/nic/tu/nie/je")))));
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.message;
    EXPECT_EQ(result.calendar->displayName, QStringLiteral("Kalvo"));
}

TEST_P(DiscoveryTest, AServerWithoutCalDavIsNotFound) {
    KALVO_START_SERVER(server, GetParam(), {"--proxy"});
    server->Fault(QStringLiteral("status - -1 404"));
    const DiscoveryResult result = DiscoverCalendar(RequestFor(*server, server->Proxy()));
    EXPECT_EQ(result.outcome.status, ServerStatus::NotFound);
    EXPECT_NE(result.outcome.message.find("nenašiel kalendár ani účet CalDAV"), std::string::npos)
        << result.outcome.message;
    EXPECT_FALSE(result.calendar);
    EXPECT_EQ(server->RequestCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, DiscoveryTest, testing::Values("radicale", "xandikos"),
                         [](const auto& param) { return std::string(param.param); });

TEST(DiscoveryRightsTest, WithoutTheRightToMakeOneTheCandidatesAreGiven) {
    KALVO_START_SERVER(server, "radicale", {"--auth", "basic", "--no-new-calendars", "--read-only", "shared"});
    const DiscoveryResult result = DiscoverCalendar(RequestFor(*server, server->Base()));
    EXPECT_EQ(result.outcome.status, ServerStatus::NotFound);
    EXPECT_NE(result.outcome.message.find("„Kalvo“ na serveri nie je"), std::string::npos) << result.outcome.message;
    EXPECT_FALSE(result.calendar);
    // The read-only calendar is no candidate.
    ASSERT_EQ(result.candidates.size(), 1);
    EXPECT_EQ(result.candidates[0].url, server->Calendar());
    EXPECT_EQ(result.candidates[0].displayName, QStringLiteral("Kalendár"));
}

TEST(DiscoveryRightsTest, AReadOnlyCalendarIsRefused) {
    KALVO_START_SERVER(server, "radicale", {"--auth", "basic", "--read-only", "shared"});
    const QUrl shared = server->Principal().resolved(QUrl(QStringLiteral("shared/")));
    const DiscoveryResult own = DiscoverCalendar(RequestFor(*server, shared));
    EXPECT_EQ(own.outcome.status, ServerStatus::Forbidden);
    EXPECT_NE(own.outcome.message.find("je len na čítanie"), std::string::npos) << own.outcome.message;
    DiscoveryRequest byName = RequestFor(*server, server->Base());
    byName.calendarName = QStringLiteral("shared");
    EXPECT_EQ(DiscoverCalendar(byName).outcome.status, ServerStatus::Forbidden);
}

TEST(DiscoveryAuthTest, AWrongPasswordStopsDiscoveryAtOnce) {
    KALVO_START_SERVER(server, "radicale", {"--auth", "basic"});
    DiscoveryRequest request = RequestFor(*server, server->Base());
    request.session.password = QStringLiteral("zlé");
    const DiscoveryResult result = DiscoverCalendar(request);
    EXPECT_EQ(result.outcome.status, ServerStatus::Unauthorized);
    EXPECT_NE(result.outcome.message.find("odmietol prihlasovacie meno alebo heslo"), std::string::npos);
    EXPECT_LE(result.requests, 2);
}

// The proxy ("localhost") names the principal at the server's own address ("127.0.0.1", another port):
// everything after the first answer is asked there.
TEST(DiscoveryElsewhereTest, APrincipalOnAnotherHostIsFollowed) {
    KALVO_START_SERVER(server, "xandikos", {"--proxy", "--proxy-host", "localhost"});
    server->Command(QStringLiteral("principal-elsewhere"));
    const DiscoveryResult result = DiscoverCalendar(RequestFor(*server, server->Proxy()));
    ASSERT_TRUE(result.outcome.ok()) << result.outcome.message;
    EXPECT_EQ(result.calendar->url.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(result.calendar->url.port(), server->Base().port());
    EXPECT_TRUE(result.created);
}

TEST(DiscoveryAddressTest, WhatTheUserTypesBecomesAnAddress) {
    using caldav::AddressFromUserText;
    EXPECT_EQ(AddressFromUserText(QStringLiteral("  nas.doma:5232 ")).toString(),
              QStringLiteral("https://nas.doma:5232"));
    EXPECT_EQ(AddressFromUserText(QStringLiteral("http://127.0.0.1:5232/alice/")).toString(),
              QStringLiteral("http://127.0.0.1:5232/alice/"));
    EXPECT_EQ(AddressFromUserText(QStringLiteral("https://alice:tajné@nas.doma/dav/")).toString(),
              QStringLiteral("https://nas.doma/dav/"));
    EXPECT_FALSE(AddressFromUserText(QString()).isValid());
    EXPECT_FALSE(AddressFromUserText(QStringLiteral("ftp://server/")).isValid());
    EXPECT_FALSE(AddressFromUserText(QStringLiteral("https://")).isValid());
}

}  // namespace
}  // namespace kalvo::test
