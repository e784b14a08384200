#pragma once

#include "platform/Settings.h"
#include "appdata/Messages.h"
#include "appdata/Sounds.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvonel::testing {

// The language fixtures were written by tests/tools/make_language_packs.py with this key byte.
inline constexpr unsigned char kFixtureStreamKey = 73;
inline bool fixtureKeyMatches()
{
    return settings::kEncodedStreamKey == kFixtureStreamKey;
}
#define REQUIRE_FIXTURE_KEY()                                                                                          \
    do {                                                                                                               \
        if (!tarvonel::testing::fixtureKeyMatches())                                                                   \
            QSKIP("the language fixtures are encoded with the default key byte 73");                                   \
    } while (false)

inline QString languageFixtureDir()
{
    return QStringLiteral(TARVONEL_TEST_DATA "/lang");
}

// Records every sound and box in one log, so that tests can see their order.
struct EventLog
{
    QStringList entries;
};

class FakeSoundPlayer : public SoundPlayer
{
public:
    explicit FakeSoundPlayer(EventLog* log = nullptr) : m_log(log) {}
    void play(const QString& filePath) override
    {
        played.append(filePath);
        if (m_log)
            m_log->entries.append(QStringLiteral("sound:") + filePath);
    }
    QStringList played;

private:
    EventLog* m_log;
};

// Records every box; a question takes the next scripted answer, "No" once they have run out; a choice
// takes the next scripted index, the cancel button's once they have run out.
class FakeMessageBoxes : public MessageBoxPresenter
{
public:
    struct Shown
    {
        MessageType type;
        QString caption;
        QString text;
        // A question's buttons and the index of its default one.
        QStringList buttons = {};
        int preferred = -1;
    };
    explicit FakeMessageBoxes(EventLog* log = nullptr) : m_log(log) {}
    void show(MessageType type, const QString& caption, const QString& text) override
    {
        shown.append({type, caption, text});
        if (m_log)
            m_log->entries.append(QStringLiteral("box:") + text);
    }
    bool ask(MessageType type, const QString& caption, const QString& text) override
    {
        return answer({type, caption, text, yesNo(), 0});
    }
    bool askDefaultNo(MessageType type, const QString& caption, const QString& text) override
    {
        return answer({type, caption, text, yesNo(), 1});
    }
    int choose(MessageType type, const QString& caption, const QString& text, const QStringList& buttons, int preferred,
               int cancel) override
    {
        asked.append({type, caption, text, buttons, preferred});
        if (m_log)
            m_log->entries.append(QStringLiteral("question:") + text);
        return choices.isEmpty() ? cancel : choices.takeFirst();
    }
    QList<Shown> shown;
    QList<Shown> asked;
    QList<bool> answers;
    QList<int> choices;

private:
    static QStringList yesNo() { return {QString::fromUtf8("Sì"), QStringLiteral("No")}; }
    bool answer(Shown question)
    {
        asked.append(std::move(question));
        if (m_log)
            m_log->entries.append(QStringLiteral("question:") + asked.last().text);
        return !answers.isEmpty() && answers.takeFirst();
    }

    EventLog* m_log;
};

// An options file as key/value pairs; a missing key reads as its default.
struct FakeOptions
{
    QHash<QString, QString> values;
    OptionReader reader()
    {
        return [this](const QString& key, const QString& defaultValue) { return values.value(key, defaultValue); };
    }
};

} // namespace tarvonel::testing
