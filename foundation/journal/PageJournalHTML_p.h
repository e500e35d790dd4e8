#pragma once
// Private to the HTML event journal.

#include <QByteArray>

// The page template, UTF-8 with its byte-order mark, lines ending with CR LF; it opens the
// page body and leaves it open for the entries.
QByteArray ModelePageJournalHTML();
