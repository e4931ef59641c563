#pragma once

// Answers the next modal window a test's code opens, from the event loop that window runs.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls answer with the first modal window that shows; answer must close it.
inline void answerNextModal(QObject* owner, std::function<void(QWidget*)> answer)
{
    QPointer<QTimer> poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !poll)
            return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start(10);
}
