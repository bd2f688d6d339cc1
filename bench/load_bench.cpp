// Loads a generated SharePoint content database through the real main window, headless, as
// File Open does, and reports each phase. Options:
//   --documents N        documents of the generated database (default 100000)
//   --format 2000|2005|2008  page format of the generated database (default 2008)
//   --file FILE          load this data file instead (with --format for its page format)
//   --stop-at parse|trees|grid   click Stop (answered Yes) once the phase has run a while, and
//                        report how long the load took to end after it
// Prints, tab-separated:
//   file <bytes> <documents>
//   engine <seconds of the engine's parse of the same file alone, as parse_bench parses it>
//   copy <seconds of copying the file with `cp` onto the same disk>
//   phase <parse|trees|grid> <seconds> <longest wait between two event-loop visits, ms>
//   parse/engine <the window's parse seconds over the engine's>
//   shown <seconds until the Document List had laid out and painted every row> <rows>
//   browse <seconds of one folder click> <rows listed>
//   progress <progress bar moves>
//   stop <phase> <seconds from Stop to the window being ready again>   (with --stop-at)
//   peak <peak resident KiB>

#include <QApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CopyFigure.h"
#include "Desktop.h"
#include "DlgProgress.h"
#include "FileManager.h"
#include "FileSizeSignal.h"
#include "Interface2K.h"
#include "MainFrame.h"
#include "Measures.h"
#include "PregressStatus.h"
#include "QtTreeCtrl.h"
#include "SharePointSample.h"
#include "SortMFCListCtrl.h"
#include "TextUtil.h"
#include "WembaDockView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// Answers every question with Yes and every message with OK, opening nothing.
class CAnsweringDesktop : public CDesktop {
public:
    Answer MessageBox(QWidget*, const QString& text, const QString&, Buttons buttons,
                      Icon) override {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return buttons == YesNo ? Yes : Ok;
    }
    bool Open(const QString&) override { return true; }
    QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString ChooseOpenFile(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    bool IsReadOnlyOpticalMedium(const QString&) override { return false; }
};

// The phase a load is in, from what the window shows of it.
const char* PhaseOf(const CMainFrame& frame) {
    const CMainFrame::CLoadTimes times = frame.GetLoadTimes();
    if (times.parse == 0) return "parse";
    if (times.trees == 0) return "trees";
    return "grid";
}

// Seconds of the engine's parse alone into a working folder of its own (then removed), with no
// window: what parse_bench measures.
double EngineParseSeconds(const QString& file, bool version2005, const QString& work) {
    QDir().mkpath(work);
    CFileManager::SetWorkFolderProvider(
        [&] { return (work + QDir::separator()).toStdU16String(); });
    const auto start = Clock::now();
    {
        CSqlDataContainer container;
        container.m_strFilePath = file.toStdU16String();
        CInterface2K::SetFileVersion(version2005);
        if (!CInterface2K().ParseFile(&container))
            std::fputs("the engine's parse failed\n", stderr);
    }
    const double seconds = Seconds(Clock::now() - start);
    QDir(work).removeRecursively();
    return seconds;
}

struct Options {
    long documents = 100000;
    mdfw::MdfFormat format = mdfw::MdfFormat::Sql2008;
    std::string file;
    std::string stopAt;
};

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--documents") options.documents = std::atol(value.c_str());
        if (name == "--file") options.file = value;
        if (name == "--stop-at") options.stopAt = value;
        if (name == "--format")
            options.format = value == "2000"   ? mdfw::MdfFormat::Sql2000
                             : value == "2005" ? mdfw::MdfFormat::Sql2005
                                               : mdfw::MdfFormat::Sql2008;
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    IgnoreFileSizeSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Options options = ParseOptions(argc, argv);
    CAnsweringDesktop desktop;
    CDesktop::Install(&desktop);

    QTemporaryDir temp;
    QString file = QString::fromStdString(options.file);
    long documents = 0;
    if (file.isEmpty()) {
        file = temp.filePath("large.mdf");
        documents = static_cast<long>(
            mdfw::WriteLargeSharePoint(options.format, file.toStdString(), options.documents, 2200)
                .documents.size());
        documents = documents ? documents : options.documents;
    }
    std::printf("file\t%lld\t%ld\n", static_cast<long long>(QFileInfo(file).size()), documents);
    const bool version2005 = options.format != mdfw::MdfFormat::Sql2000;
    const double engineSeconds = EngineParseSeconds(file, version2005, temp.filePath("engine"));
    std::printf("engine\t%.3f\n", engineSeconds);
    std::printf("copy\t%.3f\n", CopySeconds(file.toStdString(), temp.path().toStdString()));

    CSourceChoice choice;
    choice.bFinished = true;
    choice.source.sourceKind = 1;
    choice.source.dataFilePath = file;
    choice.source.workFolderPath = temp.filePath("work/TorTempData/");
    choice.source.sql2005Format = version2005;
    QDir().mkpath(choice.source.workFolderPath);
    CMainFrame frame([&](CMainFrame&) { return choice; });
    frame.resize(1280, 900);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame)) std::fputs("window not exposed\n", stderr);

    // Watches the load from inside its event-loop visits: the longest wait between two visits
    // per phase, and the Stop click.
    std::map<std::string, double> longestWait;
    auto lastVisit = Clock::now();
    Clock::time_point phaseStart = Clock::now();
    std::string phase;
    Clock::time_point stopped{};
    int progressMoves = 0;
    QObject::connect(&frame.GetProgressDlg().GetProgressBar(), &QProgressBar::valueChanged,
                     [&] { ++progressMoves; });
    QTimer watcher;
    watcher.setInterval(2);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        const std::string current = PhaseOf(frame);
        if (current != phase) {
            phase = current;
            phaseStart = now;
        } else {
            double& longest = longestWait[phase];
            longest = std::max(longest, Seconds(now - lastVisit) * 1000);
        }
        lastVisit = now;
        const bool running = options.stopAt == "parse"
                                 ? CPregressStatus::GetState() == 1
                                 : now - phaseStart > std::chrono::milliseconds(200);
        if (!options.stopAt.empty() && phase == options.stopAt && stopped == Clock::time_point{} &&
            running) {
            stopped = now;
            QTest::mouseClick(&frame.GetProgressDlg().GetStopButton(), Qt::LeftButton);
        }
    });
    watcher.start();
    frame.OnFileOpen();
    const auto ended = Clock::now();
    watcher.stop();

    const CMainFrame::CLoadTimes times = frame.GetLoadTimes();
    std::printf("phase\tparse\t%.3f\t%.0f\n", times.parse, longestWait["parse"]);
    std::printf("phase\ttrees\t%.3f\t%.0f\n", times.trees, longestWait["trees"]);
    std::printf("phase\tgrid\t%.3f\t%.0f\n", times.documentList, longestWait["grid"]);
    std::printf("parse/engine\t%.2f\n", times.parse / engineSeconds);
    if (stopped != Clock::time_point{})
        std::printf("stop\t%s\t%.3f\n", options.stopAt.c_str(), Seconds(ended - stopped));

    if (options.stopAt.empty()) {
        auto start = Clock::now();
        CDocumentGridModel& grid = frame.GetDocumentListPane().Grid();
        grid.Flush();
        frame.GetDocumentListPane().GridView().grab();
        std::printf("shown\t%.3f\t%d\n", Seconds(Clock::now() - start), grid.rowCount());

        // A folder of the site tree with documents: the first link cell's item.
        const HTREEITEM folder = grid.LinkedTreeItem(grid.index(0, 1));
        start = Clock::now();
        frame.OnShowTreeItem(folder, true);
        std::printf("browse\t%.3f\t%d\n", Seconds(Clock::now() - start),
                    frame.GetListCtrl().GetItemCount());
    }
    std::printf("progress\t%d\n", progressMoves);
    std::printf("peak\t%ld\n", PeakResidentKiB());
    CDesktop::Install(nullptr);
    return 0;
}
