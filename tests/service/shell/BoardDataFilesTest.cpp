// The board data files read from small fixtures, with the records the
// readers skip, and damaged files.
#include "ShellFixture.h"

#include "service/shell/BoardDataFiles.h"
#include "service/shell/LangInfo.h"

#include <QDataStream>

using namespace shelltest;

namespace {

// Adds nothing to ShellTest, which brings the folders, the helpers and the list of warnings; the
// class only gives these tests their own suite name.
class BoardDataFilesTest : public ShellTest {};

TEST_F(BoardDataFilesTest, IrUsbTable) {
    copyFixture("ir_usb.dat");
    copyFixture("lang.dat");
    ReadIRUSBDat();
    ASSERT_EQ(g_nIRUSBInfoNum, 2); // record 3 is missing, so record 4 is never read
    EXPECT_EQ(g_stIRUSBInfo[0].type, 0x1A);
    EXPECT_EQ(g_stIRUSBInfo[0].hot.expressKey, 3);
    EXPECT_EQ(g_stIRUSBInfo[0].hot.nHasLeftKey, 5);
    EXPECT_EQ(g_stIRUSBInfo[0].hot.nWidth, 62);
    EXPECT_EQ(g_stIRUSBInfo[0].hot.nHeight, 58);
    EXPECT_EQ(g_stIRUSBInfo[0].hot.nInterval, 12);
    EXPECT_EQ(g_stIRUSBInfo[1].type, 0x2B);
    EXPECT_EQ(g_stIRUSBInfo[1].hot.nWidth, 60); // absent: the error value
    EXPECT_EQ(g_stIRUSBInfo[1].hot.nInterval, 0); // only a comment
    // The entry after the last record read is still zero, so nothing of a later record got into
    // the table.
    EXPECT_EQ(g_stIRUSBInfo[2].type, 0);
    const QByteArray log = guiLog();
    EXPECT_TRUE(log.contains("no 3/type in ir_usb.dat"));
    EXPECT_TRUE(log.contains("Get 2/width error!!"));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Warning|Error in file: ir_usb.dat is damaged.");
    // The file is as damaged as before, so only the memory of the first warning keeps the count at
    // 1.
    ReadIRUSBDat(); // the warning is shown once per process
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(BoardDataFilesTest, IrUsbTableHoldsAHundredRecords) {
    QByteArray text;
    // Five records more than the table holds. The type is written in hexadecimal: record 100 has
    // type=64, which has to come back as 100 at index 99.
    for (int n = 1; n <= 105; ++n)
        text += "[" + QByteArray::number(n) + "]\ntype=" + QByteArray::number(n, 16) +
                "\nexpresskey=1\nlefthotkeynum=1\nrighthotkeynum=1\nlevelhotkeynum=1\nwidth=1\nheight=1\ninterval=1\n";
    writeFile(cfgDir + "/ir_usb.dat", text);
    ReadIRUSBDat();
    EXPECT_EQ(g_nIRUSBInfoNum, KP_IRUSB_RECORDS);
    EXPECT_EQ(g_stIRUSBInfo[99].type, 100);
    EXPECT_TRUE(guiLog().contains("ir_usb.dat holds more than 100 records"));
}

TEST_F(BoardDataFilesTest, MultiIrTable) {
    copyFixture("multi_ir.dat");
    // The second round must give the same lists as the first. A reader that appended without
    // clearing would double the support list from four entries to eight.
    for (int round = 0; round < 2; ++round) { // read at start and again after the editor saves
        ReadMultiIRDat();
        ASSERT_EQ(g_nMultiIRInfoNum, 2);
        const MULTIIRINFO& a = g_stMultiIRInfo[0];
        EXPECT_STREQ(a.subtype, "MIR-82");
        // The empty third entry is kept, so the entries after it do not move up.
        EXPECT_EQ(a.supportlist, QStringList({"IR82A", "IR82B", "", "IR82C"}));
        EXPECT_EQ(a.totalrecvnum, 2);
        EXPECT_EQ(a.totalsendnum, 3);
        EXPECT_EQ(a.totalsendnum2, 3);
        // The reader logs an error for this key, as checked below, and the value ends up as 0.
        EXPECT_EQ(a.mirroring, 0);
        EXPECT_EQ(a.leftend, 301);
        EXPECT_EQ(a.bottompcbend[1], 95);
        EXPECT_EQ(a.rightpcbstart[0], 96);
        EXPECT_EQ(a.startid[0], 10);
        EXPECT_EQ(a.count[0], 10);
        EXPECT_EQ(a.endid[1], KP_CFG_EMPTY);
        const MULTIIRINFO& b = g_stMultiIRInfo[1];
        EXPECT_EQ(std::strlen(b.subtype), 19u);
        EXPECT_EQ(b.mirroring, 1);
        // The count keeps the 60 from the file although only 50 id pairs are read, so code that
        // walks the pairs cannot take this number as its limit.
        EXPECT_EQ(b.totalrecvnum, 60);
        EXPECT_EQ(g_stMultiIRInfo[2].supportlist, QStringList());
    }
    const QByteArray log = guiLog();
    EXPECT_TRUE(log.contains("Get 1/mirroring error"));
    EXPECT_TRUE(log.contains("record 2: totalrecvnum 60, only 50 id pairs are read"));
    EXPECT_TRUE(log.contains("record 2: 12 PCB modules on one edge, only 10 are read"));
    EXPECT_TRUE(log.contains("no 3/subtype in multi_ir.dat"));
}

TEST_F(BoardDataFilesTest, LightLimits) {
    copyFixture("light.dat");
    ReadLightDat();
    const LIGHTLIMIT& b = g_stLightLimit[0];
    EXPECT_EQ(b.sendmaxvalue, 3000);
    EXPECT_EQ(b.sendminvalue, 700);
    EXPECT_EQ(b.sendminangle, 12);
    EXPECT_EQ(b.recvmaxvalue, 2900);
    EXPECT_EQ(b.recvminvalue, 650);
    EXPECT_EQ(b.recvminangle, 0); // a word reads as 0
    const LIGHTLIMIT& s = g_stLightLimit[1];
    // Put into an array so that a failure names its index: 0 to 2 are the send values, 3 to 5 the
    // receive values.
    const int screen[6] = {s.sendmaxvalue, s.sendminvalue, s.sendminangle, s.recvmaxvalue, s.recvminvalue, s.recvminangle};
    const int expected[6] = {2500, 800, 16, 2500, 800, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(screen[i], expected[i]) << i;
    // A missing file keeps the limits.
    QFile::remove(cfgDir + "/light.dat");
    ReadLightDat();
    EXPECT_EQ(g_stLightLimit[0].sendmaxvalue, 3000);
}

TEST_F(BoardDataFilesTest, CommonPcbModules) {
    copyFixture("commpcb.dat");
    QStringList added;
    // Each record becomes one string, so a single comparison covers the order, the number and the
    // values of the records. The lambda refers to the local list, which is why the sink is taken
    // away again before the test ends.
    SetCommonPcbSink([&](const QString& name, double interval, int rcv, int snd) {
        added << QStringLiteral("%1 %2 %3 %4").arg(name).arg(interval).arg(rcv).arg(snd);
    });
    ReadCommPcbDat();
    SetCommonPcbSink(nullptr);
    EXPECT_EQ(added, QStringList({"PCB-A 7.5 16 8", "PCB-G -99 12 -100"}));
    EXPECT_EQ(g_nCommPcbRecordNum, 2);
}

TEST_F(BoardDataFilesTest, PcbDesigns) {
    copyFixture("pcbdesign.dat");
    QStringList names;
    SetPcbDesignSink([&](const PCBDESIGNRECORD&, const QString& name) { names << name; });
    ReadPcbDesignDat();
    SetPcbDesignSink(nullptr);
    EXPECT_EQ(names, QStringList({"FRAME-82", "FRAME-65"})); // the design with a too long module name is skipped
    // The skipped design takes no place in the table, which is why only two records are counted.
    ASSERT_EQ(g_nPcbDesignRecordNum, 2);
    const PCBDESIGNRECORD& d = g_stPcbDesignRecord[0];
    EXPECT_DOUBLE_EQ(d.maxx, 1800.5);
    EXPECT_DOUBLE_EQ(d.offsety, -3.75);
    EXPECT_STREQ(d.commonpcb, "PCB-A");
    EXPECT_STREQ(d.finishdt, "2013-07-24");
    EXPECT_EQ(d.scandir, 2);
    // Column i of the four arrays describes one entry: for i = 3 the send side is 0 with direction
    // -25, and the receive side is 3 with direction 1. Negative numbers from the table are
    // expected unchanged.
    const int sndSide[4] = {2, 3, -1, 0}, sndDir[4] = {1, 0, -1, -25};
    const int rcvSide[4] = {0, 1, 2, 3}, rcvDir[4] = {1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.sndScanSide[i], sndSide[i]) << i;
        EXPECT_EQ(d.sndScandir[i], sndDir[i]) << i;
        EXPECT_EQ(d.rcvScanSide[i], rcvSide[i]) << i;
        EXPECT_EQ(d.rcvScandir[i], rcvDir[i]) << i;
    }
    EXPECT_EQ(d.pcbmode, 1);
    EXPECT_EQ(d.algmethod, 2);
    const PCBDESIGNRECORD& e = g_stPcbDesignRecord[1];
    // Names and records are two arrays with a common index. The skipped design must leave a gap in
    // neither, or a name would stand beside another design's data.
    EXPECT_EQ(g_strPcbDesignName[1], "FRAME-65");
    EXPECT_DOUBLE_EQ(e.maxx, 0.0);    // a word
    EXPECT_DOUBLE_EQ(e.maxy, -100.0); // absent
    EXPECT_EQ(e.pcbflag, -100);
    EXPECT_EQ(e.pcbmode, 0);
    EXPECT_EQ(e.algmethod, 0);
    EXPECT_TRUE(guiLog().contains("design 2 (FRAME-LONG) skipped"));
}

TEST_F(BoardDataFilesTest, ButtonSolutions) {
    EXPECT_EQ(GetXMLInfo(fixture("UnifiedDevice.xml").toLocal8Bit().constData()), 2);
    // The first index is the place of the solution among those kept, not its ID; the second is the
    // button.
    const SOLUTIONBUTTONINFO* s = g_stSolutionButtons[0];
    EXPECT_EQ(s[0].SolutionID, 7); // the solution with ID 0 is skipped with its buttons
    // The solution's ID is expected in the last entry too, while the button count stands at
    // entries 0 and 3 and is 0 at entry 4, which no counted button uses.
    EXPECT_EQ(s[149].SolutionID, 7);
    EXPECT_EQ(s[0].ButtonNum, 4); // IDs 0..3; ID 200, the long type and the button without type are not counted
    EXPECT_EQ(s[3].ButtonNum, 4);
    EXPECT_EQ(s[4].ButtonNum, 0);
    EXPECT_EQ(s[0].Type, 0);
    EXPECT_EQ(s[1].Type, 1);
    EXPECT_EQ(s[1].Function, 2); // PAGEUP
    EXPECT_EQ(s[2].Type, 2);
    EXPECT_EQ(s[2].Function, 11); // CALIBRATE
    EXPECT_EQ(s[3].Type, 3);
    // The third solution closes while its server-only button waits for a
    // function: reading ends there.
    EXPECT_EQ(g_stSolutionButtons[1][0].SolutionID, 9);
    EXPECT_EQ(g_stSolutionButtons[1][0].ButtonNum, 1);
    EXPECT_EQ(g_stSolutionButtons[2][0].SolutionID, 0);
    EXPECT_TRUE(guiLog().contains("button 200 of solution 7 outside the table, skipped"));

    // Neither result can be taken for a number of solutions: -1 is negative, and 100 is above the
    // 40 that the table holds.
    EXPECT_EQ(GetXMLInfo(nullptr), -1);
    EXPECT_EQ(GetXMLInfo((cfgDir + "/none.xml").toLocal8Bit().constData()), 100);
}

TEST_F(BoardDataFilesTest, ButtonSolutionsTableLimits) {
    QByteArray xml = "<SOLUTIONS>\n";
    for (int n = 1; n <= 45; ++n) {
        xml += "<SOLUTION ID=\"" + QByteArray::number(n) + "\">\n";
        // Buttons 150 to 159 of the first solution use the IDs 0 to 9 again. Their IDs fit the
        // table, so what is tested is that the count stops at the table's size and does not reach
        // 160.
        for (int b = 0; b < (n == 1 ? 160 : 1); ++b)
            xml += "<BUTTON ID=\"" + QByteArray::number(b % 150) + "\" TYPE=\"APPONLY\"/>\n";
        xml += "</SOLUTION>\n";
    }
    writeFile(cfgDir + "/UnifiedDevice.xml", xml + "</SOLUTIONS>\n");
    EXPECT_EQ(GetXMLInfo((cfgDir + "/UnifiedDevice.xml").toLocal8Bit().constData()), KP_SOLUTIONS);
    EXPECT_EQ(g_stSolutionButtons[0][0].ButtonNum, KP_SOLUTION_BUTTONS);
    // The last solution that fits; IDs 41 to 45 are dropped.
    EXPECT_EQ(g_stSolutionButtons[39][0].SolutionID, 40);
    EXPECT_TRUE(guiLog().contains("more than 40 solutions"));
}

TEST_F(BoardDataFilesTest, AboutText) {
    EXPECT_EQ(GetAboutData(), "");
    {
        // The inner block closes the file, so the text is on disk before GetAboutData() reads it.
        QFile f(cfgDir + "/about.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        out << QStringLiteral("Board service, build 2013");
    }
    EXPECT_EQ(GetAboutData(), "Board service, build 2013");
    AboutDatToLog();
    EXPECT_TRUE(guiLog().contains("  about.dat:Board service, build 2013"));
    // A length that promises more than the file holds.
    writeFile(cfgDir + "/about.dat", QByteArray("\x7f\xff\xff\xf0\x00\x41", 6));
    // A QDataStream string starts with its length in four bytes. Here they announce 2147483632
    // bytes and only two follow, so the result is empty and not a part of the text.
    EXPECT_EQ(GetAboutData(), "");
}

TEST_F(BoardDataFilesTest, DamagedFilesLeaveDefaultsAndDoNotCrash) {
    const char* files[] = {"ir_usb.dat", "multi_ir.dat", "light.dat", "commpcb.dat", "pcbdesign.dat", "UnifiedDevice.xml"};
    // The lengths are given because the third body starts with a zero byte, at which a plain C
    // string would end and leave the body empty.
    const QByteArray bodies[] = {QByteArray(), QByteArray("[1]\ntype=1A\nwidth=6", 19),
                                 QByteArray("\x00\x01\xfe[1\n\"=\"\"\n<SOLUTIONS>\n<SOLUTION ID=\"", 33),
                                 QByteArray(5000, '[')};
    // All four bodies go into all six files, so each reader also meets text meant for another
    // format.
    for (const QByteArray& body : bodies) {
        for (const char* f : files) writeFile(cfgDir + "/" + f, body);
        ReadIRUSBDat();
        ReadMultiIRDat();
        ReadLightDat();
        ReadCommPcbDat();
        ReadPcbDesignDat();
        GetXMLInfo((cfgDir + "/UnifiedDevice.xml").toLocal8Bit().constData());
        // The second body has a first record with a type before it breaks off, so one entry is
        // allowed here.
        EXPECT_LE(g_nIRUSBInfoNum, 1);
        EXPECT_EQ(g_nMultiIRInfoNum, 0);
        EXPECT_EQ(g_stLightLimit[1].sendmaxvalue, 2500);
        EXPECT_EQ(g_nCommPcbRecordNum, 0);
    }
    // Missing files are logged and leave the tables as they were.
    for (const char* f : files) QFile::remove(cfgDir + "/" + f);
    // The readers for light.dat and the XML file are left out here; their missing files are
    // covered by the tests above.
    ReadIRUSBDat();
    ReadMultiIRDat();
    ReadCommPcbDat();
    ReadPcbDesignDat();
    EXPECT_TRUE(guiLog().contains("/pcbdesign.dat not exists!!!"));
}

} // namespace
