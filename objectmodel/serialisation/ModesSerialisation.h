#pragma once
// Request and response modes: format classes through which an object writes and reads only
// its request part (TFSModeRequete) or only its response part (TFSModeReponse). An object
// that does not answer the mode's interface is written in its complete form (TFSComplet),
// which passes the mode on as the format class.
//
// The operations of the two interfaces are named after their part: an object answers
// IFSComplet too, whose operations have the same arguments.

#include "objectmodel/serialisation/ObjetSerialisable.h"

class IFSModeRequete : public virtual IInterface {
 public:
  KR_INTERFACE("{3F828176-B7DA-4D94-90E9-EB1D10C367B5}");
  virtual void SerialiserRequete(IFormatter* formatter, TClasseFormat format) = 0;
  virtual void DeserialiserRequete(IFormatter* formatter, TClasseFormat format) = 0;
};

class IFSModeReponse : public virtual IInterface {
 public:
  KR_INTERFACE("{6B787D55-DE66-44C9-B1AD-CD53F57D8B4D}");
  virtual void SerialiserReponse(IFormatter* formatter, TClasseFormat format) = 0;
  virtual void DeserialiserReponse(IFormatter* formatter, TClasseFormat format) = 0;
};

class TFSModeRequete : public TFSComplet {
 public:
  static const TFSModeRequete& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TFSComplet::TFSComplet;
  ~TFSModeRequete() = default;
};

class TFSModeReponse : public TFSComplet {
 public:
  static const TFSModeReponse& Classe();
  void Serialiser(IInterface* objet, IFormatter* formatter) const override;
  void Deserialiser(IInterface* objet, IFormatter* formatter) const override;

 protected:
  using TFSComplet::TFSComplet;
  ~TFSModeReponse() = default;
};

// Declares the meta-information of the two modes, so that they can be named.
void EnregistrerModesSerialisation();
