// IKpVotingStatistics: the statistics control of classroom voting: the
// answers of one question (from the answer file of its folder) as a list,
// a pie chart, a histogram, or the correct rate as pie or histogram. Slot
// order is the order of its dispatch members (1..7, 13, 15).
#pragma once

#include "platform/com/KpUnknown.h"

#include <QString>

struct IKpVotingStatistics : IUnknown {
    virtual HRESULT ExportToExcel() = 0;                                 // (1)
    virtual HRESULT PrintPreview() = 0;                                  // (2)
    virtual HRESULT ShowCorrectRatePie(const QString& questionId) = 0;   // (3)
    virtual HRESULT ShowPie(const QString& questionId) = 0;              // (4)
    virtual HRESULT ShowHistogram(const QString& questionId) = 0;        // (5)
    virtual HRESULT ShowList(const QString& questionId) = 0;             // (6)
    virtual HRESULT ShowCorrectRateHistogram(const QString& questionId) = 0; // (7)
    virtual HRESULT put_Folder(const QString& folder) = 0;               // (13)
    virtual HRESULT put_Language(int32_t language) = 0;                  // (15)
};
KP_DECLARE_IID(IKpVotingStatistics, "60D61CBF-9EAF-4BD6-A82B-06ADDA36BEF7")

inline constexpr CLSID CLSID_KpVotingStatistics = kp::guid("28941F5C-E13F-4507-9B62-1E2F1332470B");
