#pragma once

#include <QString>
#include <QStringList>

// Print jobs handed to the print server (CUPS) with its answer read back:
// a job counts as printed only once the server took it. Everything that
// keeps a job from printing raises ReportError with the reason in Chinese:
// no server, no such queue, no default queue, a queue that refuses jobs or
// is stopped, a refused or aborted job.
namespace CupsQueue {

// What the server says of a queue.
struct QueueState
{
    bool accepting = false; // printer-is-accepting-jobs
    bool stopped = false; // printer-state is stopped
    QString message; // printer-state-message
    QStringList reasons; // printer-state-reasons
};

// Why a queue in this state will not print, in Chinese, with the reasons
// CUPS gives that a cashier can act on (its own plain words for rejecting
// and stopping left out); empty when it will print.
QString refusal(const QString &queue, const QueueState &state);

// Why a job on a queue the server does not have cannot print.
QString missingText(const QString &queue);

// The queue a job on `printer` goes to: the printer's own queue (an
// instance "queue/name" prints on its queue), or the server's default
// destination when the name is empty. Raises ReportError when there is
// none, or when the queue refuses jobs or is stopped.
QString readyQueue(const QString &printer);

// The destinations the user can print on, as print dialogs list them:
// "queue", or "queue/instance" for an instance of one; none when no server
// answers.
QStringList destinations();
// The user's default destination in the same form; "" when there is none.
QString defaultDestination();

// Hands a PDF file to the queue as one job named `title`, on paper `media`
// (a CUPS media name; empty: the queue's own). Answers the server's job id.
// Raises ReportError when the server refuses the job or has aborted it.
int submitPdf(const QString &queue, const QString &pdfFile, const QString &title, const QString &media);

} // namespace CupsQueue
