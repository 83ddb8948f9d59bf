// The board service's window in this process: records "code,value" of every
// request the frame's board devices send and answers each from `answers`
// (1 when absent). Made before the frame, so that its devices find it.
#pragma once

#include "interfaces/IKpDeviceFrame.h"
#include "platform/win/KpWindowMessages.h"

#include <QMap>
#include <QStringList>

#include <initializer_list>

namespace kptest {

class FakeBoardService {
public:
    QMap<int, LRESULT> answers;
    QStringList requests;
    FakeBoardService() {
        m_window = kp::win::CreateMessageWindow(QStringLiteral("BestBoardComm"), QStringLiteral("Tev-Quillpost"),
                                                [this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg != kKpMsgBoardEvent) return 0;
            requests << QStringLiteral("%1,%2").arg(w).arg(l);
            return answers.value(int(w), 1);
        });
    }
    ~FakeBoardService() {
        if (m_window) kp::win::DestroyWindow(m_window);
    }
    FakeBoardService(const FakeBoardService&) = delete;
    FakeBoardService& operator=(const FakeBoardService&) = delete;
    // The requests of the codes given, in order.
    QStringList of(std::initializer_list<int> codes) const {
        QStringList picked;
        for (const QString& r : requests)
            for (int c : codes)
                if (r.startsWith(QString::number(c) + u',')) picked << r;
        return picked;
    }

private:
    HWND m_window = nullptr;
};

} // namespace kptest
