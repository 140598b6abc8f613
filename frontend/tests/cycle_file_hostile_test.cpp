// The front end's reader of the cycle file against what a broken or odd
// batch gives it: a run whose results were not finite (now one row
// not_computable with empty numbers) leaves the other runs' cycles readable;
// a run number beyond 32 bits is an error naming the line, not another run.
#include <QtTest>

#include "cycle_data.h"

using namespace shoalrun;

namespace {

const QByteArray kHeader =
    "line,run_number,sample,time,period,velocity_along,velocity_across,ustar_combined,ustar_current,"
    "ustar_wave,threshold_bedload,threshold_suspension,phase,status\n";
const QByteArray kCurrent =
    "2,1,0,0,0,0.5,0,0.027386127994283128,0.027386127994283128,0,0.014481192946071043,"
    "0.029400315731196978,bedload,computed\n";

}  // namespace

class CycleFileHostileTest : public QObject {
    Q_OBJECT

private slots:
    void runNotComputableBesideComputedOnes() {
        // As `shoalrun cycle` writes a run whose results are not finite
        // (depth 0.4 m, current 0.0003 m/s, grain 30 m) between two others.
        const QByteArray text = kHeader + kCurrent + "3,2,,,,,,,,,,,,not_computable\n" +
                                QByteArray(kCurrent).replace("2,1,0,", "4,3,0,");
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        QCOMPARE(file.runs.size(), 3);
        QCOMPARE(file.runs[1].status, QStringLiteral("not_computable"));
        QVERIFY(file.runs[1].samples.isEmpty());
        QCOMPARE(file.runs[2].runNumber, 3);
        QCOMPARE(file.runs[2].samples.size(), 1);
        QCOMPARE(file.runs[2].samples[0].ustarCombined, 0.027386127994283128);
    }

    void runNumberBeyond32Bits() {
        // 4294967297 = 2^32 + 1 would be cut to run 1.
        const QByteArray text = kHeader + QByteArray(kCurrent).replace("2,1,0,", "2,4294967297,0,");
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QStringLiteral("CYCLE.csv, line 2, column run_number: \"4294967297\" is not a "
                                            "run number (from -2147483648 to 2147483647)"));
        QVERIFY(file.runs.isEmpty() || file.runs.last().samples.isEmpty());
    }

    void nanInANumberColumnIsNamed() {
        const QByteArray text = kHeader + QByteArray(kCurrent).replace(",0.5,0,", ",nan,0,");
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QStringLiteral("CYCLE.csv, line 2, column velocity_along: \"nan\" is not a number"));
    }
};

QTEST_MAIN(CycleFileHostileTest)
#include "cycle_file_hostile_test.moc"
