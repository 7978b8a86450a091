/*
 * Stands in for the program's dialogs while a FakeDialogs object lives: the constructor registers
 * the object with the platform layer and the destructor clears that registration. A call records
 * what it was asked, then takes the front entry of the queue for its kind of dialog, so a test
 * fills the queues before it triggers the code and reads the records afterwards. Both kinds of
 * question share one queue, and the open and save dialogs share one list of filters, so entries
 * there follow the order of the calls.
 */
#pragma once
// Dialogs for tests: every message shown is recorded; answers come from queues set by the test.
// A question or dialog with no queued answer is answered "No" (a Yes/No/Cancel question
// "Cancel")/cancelled, so no test ever blocks.
#include "platform/dialogs.h"

#include <QList>
#include <QQueue>

struct ShownMessage {
    QString text;
    QString caption;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
    // Stays Yes for anything shown through message() directly; only question() overwrites it.
    platform::MessageResult defaultButton = platform::MessageResult::Yes;  // of a question
};

class FakeDialogs final : public platform::Dialogs {
public:
    FakeDialogs() { platform::setDialogs(this); }
    ~FakeDialogs() override { platform::setDialogs(nullptr); }
    // The registration holds this object's address, and a copy's destructor would clear it while
    // the original still lives.
    FakeDialogs(const FakeDialogs&) = delete;
    FakeDialogs& operator=(const FakeDialogs&) = delete;

    QList<ShownMessage> messages;
    QQueue<platform::MessageResult> questionAnswers;
    // A queued nullopt cancels the prompt, while a queued empty string is an accepted empty input.
    QQueue<std::optional<QString>> inputAnswers;
    QQueue<QString> openFileAnswers;
    QQueue<QStringList> openFilesAnswers;
    QQueue<QString> saveFileAnswers;
    QStringList filtersSeen;
    QStringList saveStartPaths;  // where each save dialog opened
    QStringList inputPrompts;

    QStringList texts() const
    {
        QStringList all;
        for (const ShownMessage& m : messages)
            all << m.text;
        return all;
    }

    platform::MessageResult message(QWidget*, const QString& text, const QString& caption,
                                    platform::MessageIcon icon,
                                    platform::MessageButtons buttons) override
    {
        messages.append({text, caption, icon, buttons});
        // With only Yes queued, two Yes/No questions in a row get Yes, then No. A message with
        // other buttons takes nothing from the queue.
        if (buttons == platform::MessageButtons::YesNo)
            return questionAnswers.isEmpty() ? platform::MessageResult::No : questionAnswers.dequeue();
        if (buttons == platform::MessageButtons::YesNoCancel)
            return questionAnswers.isEmpty() ? platform::MessageResult::Cancel : questionAnswers.dequeue();
        return platform::MessageResult::Ok;
    }
    platform::MessageResult question(QWidget* owner, const QString& text, const QString& caption,
                                     platform::MessageResult defaultButton) override
    {
        const platform::MessageResult answer = message(owner, text, caption, platform::MessageIcon::Question,
                                                       platform::MessageButtons::YesNo);
        // message() has just appended this question's record, so last() is the one to complete.
        messages.last().defaultButton = defaultButton;
        return answer;
    }
    std::optional<QString> input(QWidget*, const QString& prompt, const QString&,
                                 const QString&) override
    {
        inputPrompts << prompt;
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.dequeue();
    }
    QString openFile(QWidget*, const QString& filter) override
    {
        filtersSeen << filter;
        return openFileAnswers.isEmpty() ? QString() : openFileAnswers.dequeue();
    }
    QStringList openFiles(QWidget*, const QString& filter) override
    {
        filtersSeen << filter;
        return openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.dequeue();
    }
    QString saveFile(QWidget* owner, const QString& filter, const QString& suffix) override
    {
        // The empty start path is recorded too, which keeps saveStartPaths at one entry per save
        // dialog.
        return saveFileFrom(owner, filter, suffix, {});
    }
    QString saveFileFrom(QWidget*, const QString& filter, const QString&, const QString& startPath) override
    {
        filtersSeen << filter;
        saveStartPaths << startPath;
        return saveFileAnswers.isEmpty() ? QString() : saveFileAnswers.dequeue();
    }
};
