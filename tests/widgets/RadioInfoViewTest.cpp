// The radio information view: what a radio-information read found, legible
// and copyable, each stored byte shown as one character.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "session/AppContext.h"
#include "ui/editors/FrmRadioInfo.h"
#include "unit/TestSupport.h"
#include "widgets/WidgetTestSupport.h"

using kvtest::Child;

namespace {

class RadioInfoView : public ::testing::Test {
protected:
    RadioInfoView() { ctx = kvtest::StartInstallation(dir, prompt, views); }

    kvtest::TempDir dir;
    kvtest::ScriptedPrompt prompt;
    kvtest::RecordingViews views;
    std::unique_ptr<kv::AppContext> ctx;
};

TEST_F(RadioInfoView, TextsShowEachByteAsOneCharacter)
{
    kv::RadioInfoRec& r = ctx->Doc.RadioInfo;
    // The explicit length of 4 keeps the string at exactly four bytes. The view must turn each
    // byte into the character with the same value, so 0xE9 is read back as U+00E9.
    r.InfoText1C0 = std::string("Caf\xE9", 4);
    r.InfoText30 = std::string("SN\xC3\xA9\xFF", 5);   // bytes that happen to be UTF-8 stay two characters
    r.InfoText60 = std::string("Repar\xE9", 6);
    kv::ui::FrmRadioInfo view(*ctx, {});

    EXPECT_EQ(Child<QLineEdit>(view, "Text1_8")->text(), QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(Child<QLineEdit>(view, "Text1_1")->text(), QStringLiteral("SN\u00C3\u00A9\u00FF"));
    // Text1_4 is the one multi-line box, so it is read with toPlainText rather than text.
    EXPECT_EQ(Child<QPlainTextEdit>(view, "Text1_4")->toPlainText(), QStringLiteral("Repar\u00E9"));
}

TEST_F(RadioInfoView, FieldsAreReadOnlyButLegibleAndSelectable)
{
    // The serial number is plain ASCII, so the select-all and typing checks below compare against
    // a known string.
    ctx->Doc.RadioInfo.InfoText30 = "SN-0012345";
    // The last check of this test expects BandCode 1 to be shown as "420 - 490 MHz".
    ctx->Doc.RadioInfo.BandCode = 1;
    kv::ui::FrmRadioInfo view(*ctx, {});
    kvtest::ShowActive(view);

    // Index 4 is left out because Text1_4 is a QPlainTextEdit, which is checked just below.
    for (const int i : {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11}) {
        auto* box = Child<QLineEdit>(view, QStringLiteral("Text1_%1").arg(i));
        // The boxes must stay enabled, not disabled, so their text stays legible and selectable.
        // Being read-only is what blocks edits.
        EXPECT_TRUE(box->isEnabled()) << i;
        EXPECT_TRUE(box->isReadOnly()) << i;
    }
    auto* reason = Child<QPlainTextEdit>(view, "Text1_4");
    EXPECT_TRUE(reason->isEnabled());
    EXPECT_TRUE(reason->isReadOnly());

    auto* serial = Child<QLineEdit>(view, "Text1_1");
    serial->setFocus();
    // Ctrl+A must select the whole serial. The X typed after it must neither replace nor drop that
    // selection, as the two checks confirm.
    QTest::keyClick(serial, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(serial, "X");
    EXPECT_EQ(serial->text(), "SN-0012345");
    EXPECT_EQ(serial->selectedText(), "SN-0012345");

    // Model and band are shown, not chosen: no key or wheel changes them.
    for (const char* name : {"Combo1_0", "Combo1_1"}) {
        auto* combo = Child<QComboBox>(view, name);
        EXPECT_TRUE(combo->isEnabled()) << name;
        const QString shown = combo->currentText();
        combo->setFocus();
        for (const auto key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown})
            QTest::keyClick(combo, key);
        // This is one wheel notch downward, a vertical angle delta of -120, sent straight to the
        // combo so no real mouse is needed.
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        // showPopup is the call that would normally open the list. The check below requires its
        // view to stay hidden.
        combo->showPopup();
        EXPECT_EQ(combo->currentText(), shown) << name;
        EXPECT_FALSE(combo->view()->isVisible()) << name;
    }
    EXPECT_EQ(Child<QComboBox>(view, "Combo1_1")->currentText(), "420 - 490 MHz");
}

}  // namespace
