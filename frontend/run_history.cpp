#include "run_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "output_form.h"
#include "run_rows.h"

namespace shoalrun {

namespace {

// Writes bytes to a file through a temporary beside it.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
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
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, end - start));
        start = end;
    }
    return lines;
}

QByteArray withLineEnd(QByteArray line) {
    if (!line.endsWith('\n')) line += '\n';
    return line;
}

// Reads a text file line by line, without the line ends (LF or CR LF).
bool readLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        lines.append(QString::fromLatin1(line));
    }
    return file.error() == QFile::NoError;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The run number of a kept run's folder name run-NNN, 0 for another name.
int keptRunNumber(const QString& folderName) {
    static const QRegularExpression pattern(QStringLiteral("^run-(\\d{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(folderName);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace

bool readReportFile(const QString& path, QString* text) {
    text->clear();
    QStringList lines;
    if (!readLines(path, lines)) return false;
    for (const QString& line : lines) *text += reduceReportLine(line) + QStringLiteral("\r\n");
    return true;
}

bool readTableFile(const QString& path, TableSlot* slot) {
    *slot = TableSlot{};
    QStringList lines;
    if (!readLines(path, lines)) return false;
    for (int row = 0; row < 2 && row < lines.size(); ++row) {
        const QStringList tokens =
            lines[row].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 15);
        auto& target = row == 0 ? slot->names : slot->values;
        for (int j = 0; j < tokens.size(); ++j) target[j] = tokens[j];
        slot->count = static_cast<int>(tokens.size());
    }
    for (int j = 1; j < slot->count; ++j) slot->names[j] = displayName(slot->names[j]);
    return true;
}

RunRecord runFromFolder(const QString& folder) {
    RunRecord run;
    run.keptFolder = folder;
    run.indata = fileBytes(folder + QStringLiteral("/INDATA"));
    run.outdataRead = readReportFile(folder + QStringLiteral("/OUTDATA"), &run.reportText);
    if (run.outdataRead) run.outdata = fileBytes(folder + QStringLiteral("/OUTDATA"));
    run.sedoutRead = readTableFile(folder + QStringLiteral("/SEDOUT"), &run.table);
    if (run.sedoutRead) run.sedout = fileBytes(folder + QStringLiteral("/SEDOUT"));
    run.library = computeIndataRun(folder + QStringLiteral("/INDATA"));
    const RunInput& in = run.library.input;
    run.runNumber = in.run_number;
    run.method = in.method;
    run.frictionMethod = in.friction;
    run.inputs = inputValuesOf(in);
    if (run.library.computed) {
        run.cycleCsv = cycleCsv(run.library.cycle, run.runNumber);
        run.runCsv = runRowCsv(in, run.library.cycle.result);
    }
    if (!run.outdataRead) run.outcomeNote = QStringLiteral("no report kept");
    return run;
}

QList<RunRecord> keptRuns(const QString& workingFolder, const QString& skipSession) {
    QList<RunRecord> runs;
    const QDir root(workingFolder + QStringLiteral("/runs"));
    // Session folders are named by the time they were started, so that their
    // order by name is the order in time.
    const QStringList sessions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& session : sessions) {
        if (session == skipSession) continue;
        const QDir sessionDir(root.filePath(session));
        QList<QPair<int, QString>> numbered;
        for (const QString& name : sessionDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const int number = keptRunNumber(name);
            if (number > 0 && QFileInfo::exists(sessionDir.filePath(name) + QStringLiteral("/INDATA")))
                numbered.append({number, name});
        }
        std::sort(numbered.begin(), numbered.end());
        for (const auto& [number, name] : numbered) {
            RunRecord run = runFromFolder(sessionDir.filePath(name));
            run.session = session;
            // The folder's number is the one the run was shown under.
            run.runNumber = number;
            run.inputs[0] = number;
            runs.append(run);
        }
    }
    return runs;
}

int highestKeptRunNumber(const QString& workingFolder) {
    int highest = 0;
    const QDir root(workingFolder + QStringLiteral("/runs"));
    for (const QString& session : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& name : QDir(root.filePath(session)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            highest = std::max(highest, keptRunNumber(name));
    return highest;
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
            if (i == 0) {
                if (sedoutHeader) continue;
                sedoutHeader = true;
            }
            results.sedout += withLineEnd(table[i]);
        }
        // The run's rows follow the header line whole: a text cell may hold
        // line ends inside its quotes.
        const qsizetype headerEnd = run.runCsv.indexOf('\n');
        const QByteArray body = headerEnd < 0 ? QByteArray() : run.runCsv.mid(headerEnd + 1);
        if (body.trimmed().isEmpty()) {
            results.withoutCsv.append(run.runNumber);
            continue;
        }
        if (csvHeader.isEmpty()) {
            csvHeader = run.runCsv.left(headerEnd + 1);
            results.csv += csvHeader;
        }
        results.csv += withLineEnd(body);
    }
    return results;
}

bool writeResults(const QString& folder, const CombinedResults& results, QString* error) {
    if (!QFileInfo(folder).isDir()) {
        if (error) *error = QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (!writeWhole(folder + QStringLiteral("/OUTDATA"), results.outdata, error)) return false;
    if (!writeWhole(folder + QStringLiteral("/SEDOUT"), results.sedout, error)) return false;
    if (!results.csv.isEmpty() &&
        !writeWhole(folder + QLatin1Char('/') + QLatin1String(kSavedCsvName), results.csv, error))
        return false;
    return true;
}

}  // namespace shoalrun
