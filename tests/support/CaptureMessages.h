#pragma once
// Catches the boxes shown through AfficherMessageAvecDelai for the life of the object (the
// routine in force before comes back afterwards). Kept apart from the message-box header so
// that tests of the transports, whose records share a name with its types, can use it.

#include <QList>
#include <QString>
#include <cstdint>

class TCaptureMessagesAvecDelai {
 public:
  TCaptureMessagesAvecDelai();
  ~TCaptureMessagesAvecDelai();
  TCaptureMessagesAvecDelai(const TCaptureMessagesAvecDelai&) = delete;
  TCaptureMessagesAvecDelai& operator=(const TCaptureMessagesAvecDelai&) = delete;

  struct TMessage {
    QString Texte;
    uint32_t Delai;
    QString Titre;
    uint8_t Genre = 0;
    bool Modal = true;
  };
  [[nodiscard]] const QList<TMessage>& Messages() const;

 private:
  void* FAvant;
};
