#include "jobs/BatchRun.h"

#include <QThread>

namespace slt {

BatchRun::BatchRun(QObject *parent) : QObject(parent) {}

BatchRun::~BatchRun()
{
    stop();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BatchRun::start(Manifest manifest, BatchOptions options)
{
    Q_UNUSED(manifest);
    Q_UNUSED(options);
    return false;
}

void BatchRun::stop() { m_stop.store(true); }

bool BatchRun::running() const { return m_thread && m_thread->isRunning(); }

} // namespace slt
