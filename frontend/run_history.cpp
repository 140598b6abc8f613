/*
 * Copies one calculation's files into a folder of its own, joins the files of several calculations
 * in memory, and writes the joined files to a folder the caller names. combineResults touches no
 * disk; its result is handed to writeResults, which shares with keepRun a single helper for
 * writing each file. Both stop at the first failure and report it through an error pointer that
 * may be null. The report readers work on text alone and answer with an empty string when nothing
 * is found.
 */
#include "run_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace shoalrun {

namespace {

// Writes bytes to a file through a temporary beside it.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    // The order matters: commit() puts the temporary in the target's place, so it runs only once
    // every byte has been accepted.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.commit();
    if (!written) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        file.cancelWriting();
    }
    return written;
}

// The lines of a text with their line ends, the last one without if it had none.
QList<QByteArray> linesOf(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        // Each piece keeps its line feed: "a\nb" gives "a\n" and "b". A final line feed adds no
        // empty piece, and an empty text gives no lines.
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

// Without this, a last line lacking its line feed would run into the first line of the next
// calculation.
QByteArray withLineEnd(QByteArray line) {
    if (!line.endsWith('\n')) line += '\n';
    return line;
}

}  // namespace

QString reportNumber(const QString& report, const QString& label) {
    const qsizetype at = report.indexOf(label);
    if (at < 0) return QString();
    qsizetype end = report.indexOf(QLatin1Char('\n'), at);
    if (end < 0) end = report.size();
    // The line is cut from the label onwards, so an "=" before the label is ignored. "LABEL = 1.68
    // S" gives "1.68"; the word is not checked to be a number.
    const QString line = report.mid(at, end - at);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return QString();
    const QStringList words = line.mid(equals + 1).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.value(0);
}

QString bedloadPercent(const QString& report) {
    return reportNumber(report, QStringLiteral("PERCENT OF TIME IN ONLY BEDLOAD TRANSPORT PHASE"));
}

QString suspensionPercent(const QString& report) {
    return reportNumber(report, QStringLiteral("PERCENT OF TIME IN SUSPENDED LOAD TRANSPORT PHASE"));
}

bool keepRun(RunRecord& record, const QString& workingFolder, const QString& session, QString* error) {
    const QString folder = QStringLiteral("%1/runs/%2/run-%3")
                               .arg(workingFolder, session)
                               .arg(record.runNumber, 3, 10, QLatin1Char('0'));
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("the folder %1 could not be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const struct {
        const char* name;
        const QByteArray* bytes;
        // A report or table that was read but is empty is still kept as an empty file; the other
        // three count as present only when they hold bytes.
        bool present;
    } files[] = {
        {"INDATA", &record.indata, !record.indata.isEmpty()},
        {"OUTDATA", &record.outdata, record.outdataRead},
        {"SEDOUT", &record.sedout, record.sedoutRead},
        {kCycleFileName, &record.cycleCsv, !record.cycleCsv.isEmpty()},
        {kRunTableFileName, &record.runCsv, !record.runCsv.isEmpty()},
    };
    for (const auto& file : files) {
        if (!file.present) continue;
        if (!writeWhole(folder + QLatin1Char('/') + QLatin1String(file.name), *file.bytes, error))
            return false;
    }
    // Set only after every present file is written. A failure midway leaves the earlier copies on
    // disk and this field unchanged.
    record.keptFolder = folder;
    return true;
}

CombinedResults combineResults(const QList<RunRecord>& runsInOrder) {
    CombinedResults results;
    QByteArray csvHeader;
    bool sedoutHeader = false;
    for (const RunRecord& run : runsInOrder) {
        results.outdata += run.outdata;
        const QList<QByteArray> table = linesOf(run.sedout);
        for (qsizetype i = 0; i < table.size(); ++i) {
            // The header comes from the first calculation with a table; an empty table has no
            // lines and so does not use up the header.
            if (i == 0) {
                if (sedoutHeader) continue;
                sedoutHeader = true;
            }
            results.sedout += withLineEnd(table[i]);
        }
        const QList<QByteArray> rows = linesOf(run.runCsv);
        // A header without rows counts as missing too.
        if (rows.size() < 2) {
            results.withoutCsv.append(run.runNumber);
            continue;
        }
        if (csvHeader.isEmpty()) {
            csvHeader = withLineEnd(rows[0]);
            results.csv += csvHeader;
        }
        // The INDATA of a calculation ends with the line "0 0 0 0 0", which
        // the batch reader takes as the start of a run that never completes;
        // the command line lists it as an unreadable run, which is no run of
        // the user's.
        const qsizetype statusColumn = rows[0].trimmed().split(',').indexOf("status");
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (rows[i].trimmed().isEmpty()) continue;
            const QList<QByteArray> cells = rows[i].split(',');
            // The first data row is kept whatever its status: rows "computed", "unreadable" lose
            // the second, while a lone "unreadable" stays. Without a status column nothing is
            // dropped.
            const bool closingLine = i > 1 && statusColumn >= 0 &&
                                     cells.value(statusColumn).trimmed() == "unreadable";
            if (!closingLine) results.csv += withLineEnd(rows[i]);
        }
    }
    return results;
}

bool writeResults(const QString& folder, const CombinedResults& results, QString* error) {
    // The folder must already exist, whereas keepRun makes its own.
    if (!QFileInfo(folder).isDir()) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!writeWhole(folder + QStringLiteral("/OUTDATA"), results.outdata, error)) return false;
    if (!writeWhole(folder + QStringLiteral("/SEDOUT"), results.sedout, error)) return false;
    // With no rows, a runs.csv already in the folder stays as it was.
    if (!results.csv.isEmpty() &&
        !writeWhole(folder + QLatin1Char('/') + QLatin1String(kSavedCsvName), results.csv, error))
        return false;
    return true;
}

}  // namespace shoalrun
