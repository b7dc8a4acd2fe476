/*
 * Builds the program's message and question boxes on QMessageBox and turns the button pressed into
 * a plain result. Each box lives on the stack and is run with exec, so the caller waits until it
 * is answered while the window's events go on being handled. Buttons are told apart by pointer and
 * carry object names, so translated captions play no part in the result.
 */
#include "window/message_boxes.h"
#include "window/qt_text.h"

#include <QMessageBox>
#include <QPushButton>

namespace vantro::window {

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new one lacks a case.
    return QMessageBox::NoIcon;
}

QString Text(const TextLookup& texts, std::string_view key) {
    return FromUtf8(texts.Text(key));
}

}  // namespace

void ShowProgramMessage(QWidget* owner, const QString& text, MessageIcon icon) {
    QMessageBox box(BoxIcon(icon), QStringLiteral("Vantro"), text, QMessageBox::Ok, owner);
    box.exec();
}

bool ShowProgramMessageOffering(QWidget* owner, const QString& text, MessageIcon icon, const QString& offer) {
    QMessageBox box(BoxIcon(icon), QStringLiteral("Vantro"), text, QMessageBox::Ok, owner);
    QPushButton* offered = box.addButton(offer, QMessageBox::ActionRole);
    offered->setObjectName(kOpenErrorLogButtonName);
    // OK is both the default and the escape button, so dismissing the box with Escape never counts
    // as accepting the offer.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    // With a custom button the value exec returns is opaque, so the clicked button is compared
    // instead.
    return box.clickedButton() == offered;
}

ConfirmAnswer AskConfirmation(QWidget* owner, const TextLookup& texts, const QString& question) {
    QMessageBox box(QMessageBox::Question, Text(texts, "FrmMain.m_acMConfirm"), question, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(Text(texts, "FrmMain.m_acMYes"), QMessageBox::ActionRole);
    QPushButton* yesToAll = box.addButton(Text(texts, "FrmMain.m_acMYesToAll"), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(Text(texts, "FrmMain.m_acMNo"), QMessageBox::ActionRole);
    QPushButton* cancel = box.addButton(Text(texts, "FrmMain.m_acMCancel"), QMessageBox::ActionRole);
    yes->setObjectName(kYesButtonName);
    yesToAll->setObjectName(kYesToAllButtonName);
    no->setObjectName(kNoButtonName);
    cancel->setObjectName(kCancelButtonName);
    // One role for all four keeps them in the order of the question: Yes, Yes to all, No, Cancel.
    box.setDefaultButton(yes);
    // Must be set by hand: Qt finds no escape button among four that share the action role, and
    // Escape would then do nothing.
    box.setEscapeButton(cancel);
    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    if (pressed == yes) return ConfirmAnswer::Yes;
    if (pressed == yesToAll) return ConfirmAnswer::YesToAll;
    if (pressed == no) return ConfirmAnswer::No;
    // Whatever is not one of the three buttons above ends as Cancel, the answer that agrees to
    // nothing.
    return ConfirmAnswer::Cancel;
}

}  // namespace vantro::window
