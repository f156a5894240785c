/*
 * Checks the Help menu. Without Help.html or the QR host program, each command shows a message and
 * opens or starts nothing. Once both files exist, it opens the page and the two web addresses and
 * starts the host. With no working URL opener, the messages give the path or address instead.
 */
#include "main_form_fixture.h"

TEST_F(MainForm, HelpWebPagesAndQrHost)
{
    form.ProgramFolder = dir.path();
    form.Help->MenuItem1Click();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text, "Sorry can't find the \"Help.html\"\nPlease reinstall the application.");
    form.Help->OnlineQRClick();
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[1].text, "Can't find the QR generator app - " + QFileInfo(HelpActions::qrPortalPath("")).fileName() +
                                      ".\nVisit " + HelpActions::qrGeneratorAddress() + " to generate code online.");
    EXPECT_TRUE(p.urlsOpened.isEmpty());
    EXPECT_TRUE(p.programsStarted.isEmpty());

    // Empty files suffice, since only their presence in ProgramFolder matters here.
    QFile help(dir.filePath("Help.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    QFile host(HelpActions::qrPortalPath(dir.path()));
    ASSERT_TRUE(host.open(QIODevice::WriteOnly));
    host.close();
    form.Help->MenuItem1Click();
    form.Help->OnlineQR->trigger();
    form.Help->MenuItem7Click();
    form.Help->MenuItem17Click();
    // Once the files exist, no further messages appear.
    EXPECT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.urlsOpened, QStringList({QUrl::fromLocalFile(dir.filePath("Help.html")).toString(),
                                         HelpActions::facebookAddress(), HelpActions::twitterAddress()}));
    EXPECT_EQ(p.programsStarted, QStringList({HelpActions::qrPortalPath(dir.path())}));

    // No browser can be started: the user is told where to look instead.
    p.urlOpenerWorks = false;
    // Each failed open adds one message naming where to look.
    form.Help->MenuItem1Click();
    form.Help->MenuItem7Click();
    ASSERT_EQ(p.messages.size(), 4u);
    EXPECT_TRUE(p.messages[2].text.contains(QDir::toNativeSeparators(dir.filePath("Help.html"))));
    EXPECT_TRUE(p.messages[3].text.contains(HelpActions::facebookAddress()));
}
