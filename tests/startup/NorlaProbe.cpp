// A probe the end-to-end test loads into the real Norla program (a Qt
// generic plugin, named in QT_QPA_GENERIC_PLUGINS): it answers, over a local
// socket, what the pages' trees and the device manager's table show of the
// devices asked for, read from the program's own views and models.
//
// Request: "trees <id> <id> ...\n". Answer, per page and per view showing
// the device:
//   "tree <page> <id> <connected> <channels> <kind>"
//   "table <page> <id> <status text>"
// then "end".
#include "CFuncWidgetManager.h"
#include "CModelManager.h"
#include "ShownDevice.h"

#include <QGenericPlugin>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTableView>
#include <QTreeView>

namespace {

class NorlaProbe : public QObject
{
public:
    explicit NorlaProbe(const QString& name)
    {
        QLocalServer::removeServer(name);
        connect(&m_server, &QLocalServer::newConnection, this, &NorlaProbe::accept);
        if (!m_server.listen(name))
            qWarning("probe: cannot listen at %s", qPrintable(name));
    }

private:
    void accept()
    {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine())
                    socket->write(answer(QString::fromUtf8(socket->readLine()).trimmed()));
                socket->flush();
            });
        }
    }

    static QByteArray answer(const QString& request)
    {
        QStringList words = request.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) != QStringLiteral("trees"))
            return "end\n";
        words.removeFirst();
        QList<long> ids;
        for (const QString& w : words)
            ids << w.toLong();
        QStringList lines;
        CFuncWidgetManager* pages = CFuncWidgetManager::existing();
        CModelManager* models = CModelManager::existing();
        // The live page and the device manager.
        for (int function : {2, 6}) {
            QWidget* page = pages ? pages->getWidget(function) : nullptr;
            if (!page)
                continue;
            for (QTreeView* view : page->findChildren<QTreeView*>()) {
                if (!view->model())
                    continue;
                for (long id : ids) {
                    const kessa_test::ShownDevice d = kessa_test::shownDevice(view->model(), id);
                    if (d.found)
                        lines << QStringLiteral("tree %1 %2 %3 %4 %5").arg(function).arg(id).arg(d.connected).arg(d.channels).arg(d.kind);
                }
            }
            for (QTableView* table : page->findChildren<QTableView*>()) {
                if (!models || table->model() != models->getModel(ModelAddedDevices))
                    continue;
                for (long id : ids) {
                    const QString status = kessa_test::shownStatus(table->model(), id);
                    if (!status.isNull())
                        lines << QStringLiteral("table %1 %2 %3").arg(function).arg(id).arg(status);
                }
            }
        }
        lines << QStringLiteral("end");
        return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
    }

    QLocalServer m_server;
};

} // namespace

class NorlaProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "NorlaProbe.json")

public:
    QObject* create(const QString& key, const QString& argument) override
    {
        if (key.compare(QStringLiteral("norlaprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new NorlaProbe(argument);
    }
};

#include "NorlaProbe.moc"
