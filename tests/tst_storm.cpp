// SPDX-FileCopyrightText: 2026 The Tolvex example developers
// SPDX-License-Identifier: MIT

#include "DemoWindow/Form1.h"
#include "Platform/Classic/Application.h"
#include "TestLists.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// Random clicks, key presses and mouse moves over every control of the
// window, answering whatever box or menu they open; file dialogs are always
// cancelled so that nothing is written.
class Storm : public QObject {
public:
    // With closeAt, the window is closed when that many events are left.
    Storm(Form1& window, quint32 seed, int events, int closeAt = -1)
        : m_window(window), m_random(seed), m_left(events), m_closeAt(closeAt) {
        m_targets = window.findChildren<QWidget*>();
        m_targets.removeIf([](QWidget* w) { return w->isWindow(); });
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start(0);
    }
    bool Done() const { return !m_timer.isActive(); }
    int Answered() const { return m_answered; }

private:
    void Tick() {
        // Once the events are spent, only the boxes still open are answered.
        if (m_left <= 0 && QApplication::activePopupWidget() == nullptr &&
            QApplication::activeModalWidget() == nullptr) {
            m_timer.stop();
            return;
        }
        --m_left;
        if (m_closeAt >= 0 && m_left == m_closeAt) {
            m_window.close();
        }
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            Answer(modal);
            return;
        }
        if (m_left < 0) {
            return;
        }
        QPointer<QWidget> target =
            m_targets.at(m_random.bounded(static_cast<int>(m_targets.size())));
        if (!target->isVisible()) {
            return;
        }
        const QPoint at(m_random.bounded(std::max(1, target->width())),
                        m_random.bounded(std::max(1, target->height())));
        const quint32 action = m_random.bounded(5);
        const quint32 key = m_random.bounded(8);
        // Performed from the event queue, so that a box it opens leaves this
        // timer free to go on (a timer does not fire inside its own slot).
        QMetaObject::invokeMethod(
            this,
            [target, at, action, key] {
                if (target == nullptr || QApplication::activeModalWidget() != nullptr ||
                    QApplication::activePopupWidget() != nullptr) {
                    return;
                }
                Perform(target, at, action, key);
            },
            Qt::QueuedConnection);
    }

    static void Perform(QWidget* target, QPoint at, quint32 action, quint32 key) {
        switch (action) {
        case 0:
            QTest::mouseClick(target, Qt::LeftButton, {}, at);
            break;
        case 1:
            QTest::mouseClick(target, Qt::RightButton, {}, at);
            break;
        case 2:
            QTest::mouseMove(target, at);
            break;
        default: {
            static const Qt::Key keys[] = {Qt::Key_Up,  Qt::Key_Down,  Qt::Key_Home,
                                           Qt::Key_End, Qt::Key_Space, Qt::Key_Tab,
                                           Qt::Key_A,   Qt::Key_Return};
            QTest::keyClick(target, keys[key]);
            break;
        }
        }
    }

    void Answer(QWidget* modal) {
        ++m_answered;
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            files->reject();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            static const char* answers[] = {"0", "-1", "3", "x", "", "2.5", "99999999999"};
            input->setTextValue(QLatin1String(answers[m_random.bounded(7)]));
            m_random.bounded(4) == 0 ? input->reject() : input->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->done(QMessageBox::No);
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    }

    Form1& m_window;
    QRandomGenerator m_random;
    int m_left;
    int m_closeAt;
    int m_answered = 0;
    QList<QWidget*> m_targets;
    QTimer m_timer;
};

} // namespace

class tst_Storm : public QObject {
    Q_OBJECT

private slots:
    void stormDuringRemoval_data();
    void stormDuringRemoval();
};

void tst_Storm::stormDuringRemoval_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("closeAt");
    QTest::newRow("seed 1") << 1u << -1;
    QTest::newRow("seed 2") << 2u << -1;
    QTest::newRow("window closed in the middle") << 3u << 1500;
}

void tst_Storm::stormDuringRemoval() {
    QFETCH(quint32, seed);
    QFETCH(int, closeAt);
    auto window = std::make_unique<Form1>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 0; i < 5000; ++i) {
        window->cLB().AddItem(QStringLiteral("item %1").arg(i % 1500));
    }
    bool removalDone = false;
    QTimer::singleShot(0, window.get(), [&] {
        window->Command4->click();
        removalDone = true;
    });
    Storm storm(*window, seed, 3000, closeAt);
    QTRY_VERIFY_WITH_TIMEOUT(storm.Done() && removalDone, 120000);
    QVERIFY2(storm.Answered() > 10,
             qPrintable(QStringLiteral("boxes answered: %1").arg(storm.Answered())));
    QCOMPARE(window->isVisible(), closeAt < 0);

    // Whatever the storm did, the list answers consistently and a quiet
    // removal leaves exactly one item per text.
    const QStringList items = ItemsOf(*window->List1);
    QCOMPARE(window->cLB().ListCount(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        QCOMPARE(window->cLB().List(static_cast<int32_t>(i)), items[i]);
    }
    window->cLB().RemoveDuplicateEntries(true);
    const QStringList unique = ItemsOf(*window->List1);
    QCOMPARE(FoldedTexts(unique).size(), unique.size() - unique.count(QString()));
    QCOMPARE(FoldedTexts(unique), FoldedTexts(items));
}

int main(int argc, char** argv) {
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("Tolvex example"));
    tst_Storm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_storm.moc"
