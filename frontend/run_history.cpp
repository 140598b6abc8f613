#include "run_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>
#include <vector>
#include <algorithm>

#include "output_form.h"
#include "run_rows.h"
#include "shoalrun/fields.h"
#include "shoalrun/indata.h"

namespace shoalrun {

namespace {

// Writes bytes to a file through a temporary beside it. A write that fails
// (a full disk) may show only when the buffer is flushed, and commit() alone
// would still put the short file in place.
bool writeWhole(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && file.commit();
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

// The lines of SEDOUT after its header, each with the run number it starts
// with; the lines (and the header) keep their line ends as the batch wrote them.
QList<QPair<int, QByteArray>> tableLines(const QByteArray& sedout, QByteArray* header) {
    QList<QPair<int, QByteArray>> lines;
    const QList<QByteArray> all = linesOf(sedout);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray& line = all[i];
        if (i == 0) {
            *header = withLineEnd(line);
            continue;
        }
        if (line.trimmed().isEmpty()) continue;
        // The number field is three wide; a longer number runs into the next.
        bool ok = false;
        const int number = line.left(3).trimmed().toInt(&ok);
        if (ok) lines.append({number, withLineEnd(line)});
    }
    return lines;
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
    run.input = in;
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
        // The files opened in that session, in the order they were opened.
        QList<QPair<int, QString>> opened;
        static const QRegularExpression filePattern(QStringLiteral("^file-(\\d{1,9})-(.+)$"));
        for (const QString& name : sessionDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QRegularExpressionMatch match = filePattern.match(name);
            if (match.hasMatch() && QFileInfo::exists(sessionDir.filePath(name) + QStringLiteral("/OUTDATA")))
                opened.append({match.captured(1).toInt(), name});
        }
        std::sort(opened.begin(), opened.end());
        for (const auto& [order, name] : opened)
            runs += runsOfBatchFolder(sessionDir.filePath(name),
                                      session + QLatin1Char(' ') + filePattern.match(name).captured(2));
        for (const auto& [number, name] : numbered) {
            RunRecord run = runFromFolder(sessionDir.filePath(name));
            run.session = session;
            // The folder's number is the one the run was shown under.
            run.runNumber = number;
            run.input.run_number = number;
            runs.append(run);
        }
    }
    return runs;
}

QList<RunRecord> runsOfBatchFolder(const QString& folder, const QString& label, QString* problem) {
    QList<RunRecord> runs;
    const QByteArray indata = fileBytes(folder + QStringLiteral("/INDATA"));
    const QByteArray outdata = fileBytes(folder + QStringLiteral("/OUTDATA"));
    QString report;
    const bool reportRead = readReportFile(folder + QStringLiteral("/OUTDATA"), &report);
    QByteArray header;
    const QList<QPair<int, QByteArray>> lines = tableLines(fileBytes(folder + QStringLiteral("/SEDOUT")), &header);
    const InputFile file = readIndata(QFile::encodeName(folder + QStringLiteral("/INDATA")).toStdString());
    if (!file.error.empty() && problem) *problem = QString::fromStdString(file.error);
    qsizetype nextLine = 0;
    for (const InputRow& row : file.rows) {
        if (row.status == RunStatus::Unreadable) continue;
        RunRecord run;
        run.library.input = row.input;
        // As the batch computed it (a method code outside 1 to 7 as 1).
        run.library.cycle = waveCycle(asBatchComputes(row.input), kCycleSamples);
        run.library.computed = true;
        run.runNumber = row.input.run_number;
        run.method = row.input.method;
        run.frictionMethod = row.input.friction;
        run.input = row.input;
        run.indata = indata;
        run.outdata = outdata;
        run.outdataRead = reportRead;
        run.reportText = report;
        run.keptFolder = folder;
        run.session = label;
        run.sharedReport = true;
        // The batch writes a table line for each run it computed, in order.
        if (run.library.cycle.result.status == RunStatus::Computed && nextLine < lines.size() &&
            lines[nextLine].first == row.input.run_number) {
            run.sedout = header + lines[nextLine].second;
            ++nextLine;
            const QStringList rows = QString::fromLatin1(run.sedout).split(QLatin1Char('\n'));
            for (int r = 0; r < 2 && r < rows.size(); ++r) {
                const QStringList tokens = rows[r].trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(0, 15);
                auto& target = r == 0 ? run.table.names : run.table.values;
                for (int j = 0; j < tokens.size(); ++j) target[j] = r == 0 && j > 0 ? displayName(tokens[j]) : tokens[j];
                run.table.count = static_cast<int>(tokens.size());
            }
            run.sedoutRead = true;
        }
        // The cycle's text is made when it is exported; the row is kept for
        // saving.
        run.runCsv = runRowCsv(row.input, run.library.cycle.result, row.line);
        runs.append(run);
        if (runs.size() == kMostRunsOfAFile) {
            if (problem)
                *problem = QStringLiteral("The file holds more runs than the front end lists: the first %1 "
                                          "are listed. The command line (shoalrun run) computes a file of any "
                                          "size.")
                               .arg(kMostRunsOfAFile);
            break;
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
    QStringList sharedReports;  // the folders whose file's report is in already
    for (const RunRecord& run : runsInOrder) {
        if (!run.sharedReport) {
            results.outdata += run.outdata;
        } else if (!sharedReports.contains(run.keptFolder)) {
            results.outdata += run.outdata;
            sharedReports.append(run.keptFolder);
        }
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
    QList<QPair<QString, const QByteArray*>> parts = {{QStringLiteral("OUTDATA"), &results.outdata},
                                                      {QStringLiteral("SEDOUT"), &results.sedout}};
    if (!results.csv.isEmpty()) parts.append({QLatin1String(kSavedCsvName), &results.csv});
    // Every file is written whole beside its target first, and the set is put
    // in place only when all are complete: a save that fails leaves the
    // folder's earlier files as they were, all of them, and no temporary one.
    std::vector<std::unique_ptr<QSaveFile>> files;
    const auto fail = [&](const QSaveFile& file) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        for (const auto& f : files) f->cancelWriting();
        return false;
    };
    for (const auto& [name, bytes] : parts) {
        files.push_back(std::make_unique<QSaveFile>(folder + QLatin1Char('/') + name));
        QSaveFile& file = *files.back();
        if (!(file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size() && file.flush()))
            return fail(file);
    }
    for (const auto& file : files)
        if (!file->commit()) return fail(*file);
    return true;
}

}  // namespace shoalrun
