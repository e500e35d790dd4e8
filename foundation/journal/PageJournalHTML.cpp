// The page template at the head of the HTML event journal. Each entry that follows it is a
// line "<SCRIPT>AjouterEvenement (...);</SCRIPT>"; the page records them and, once loaded,
// builds a filter form and the table of events. Values are inserted as text, never as markup.
#include "foundation/journal/PageJournalHTML_p.h"

namespace {

// Onload builds the form before it calls Valider, which reads the fields by id. Dates are
// day/month/year, and a year below 100 gets 2000 added: "05/03/24" with "10:20:30:007" becomes 5
// March 2024, 10:20:30.007. The table shows the newest entries first, and equal instants keep file
// order through ordre. A date bound applies only when day, month and year are all filled in; the
// end bound runs to second 59, millisecond 999, so its whole minute is included. The row colour
// flips when the date and time text changes, so neighbouring entries of one instant share a shade.
const char ModelePage[] = R"PAGE(<!DOCTYPE html>
<HTML>
<HEAD>
<META charset="UTF-8">
<TITLE>Journal d'évènements</TITLE>
<STYLE>
body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; }
fieldset { margin-bottom: 8px; }
input.date { width: 2.5em; }
table { border-collapse: collapse; }
th { background-color: #C8D4E4; text-align: left; padding: 2px 6px; }
td { padding: 2px 6px; vertical-align: top; white-space: pre-wrap; }
</STYLE>
<SCRIPT>
var Evenements = [];
function Nombre(texte) { var n = parseInt(texte, 10); return isNaN(n) ? 0 : n; }
function AjouterEvenement(AProcessID, ACategorie, APriorite, AInfos, ADetail, AStringDate, AStringTime) {
  var d = String(AStringDate).split("/"), t = String(AStringTime).split(":");
  var an = Nombre(d[2]); if (an < 100) an += 2000;
  var instant = new Date(an, Nombre(d[1]) - 1, Nombre(d[0]), Nombre(t[0]), Nombre(t[1]), Nombre(t[2]), Nombre(t[3])).getTime();
  Evenements.push({ pid: String(AProcessID), categorie: String(ACategorie), priorite: String(APriorite),
    infos: String(AInfos), detail: String(ADetail), date: String(AStringDate), heure: String(AStringTime),
    instant: instant, ordre: Evenements.length });
}
function Element(parent, balise, texte) {
  var e = document.createElement(balise);
  if (texte !== undefined) e.appendChild(document.createTextNode(texte));
  parent.appendChild(e);
  return e;
}
function Liste(parent, libelle, id, champ) {
  Element(parent, "LABEL", libelle + " ");
  var s = Element(parent, "SELECT"); s.id = id;
  var vus = {}, o = Element(s, "OPTION", ""); o.value = "";
  for (var i = 0; i < Evenements.length; i++) {
    var v = Evenements[i][champ];
    if (Object.prototype.hasOwnProperty.call(vus, v)) continue;
    vus[v] = true;
    o = Element(s, "OPTION", v); o.value = v;
  }
  Element(parent, "SPAN", "  ");
}
function Champ(parent, id, valeur) {
  var c = Element(parent, "INPUT"); c.id = id; c.className = "date"; c.maxLength = 2; c.value = valeur;
  return c;
}
function Borne(parent, libelle, prefixe, heure, minute) {
  Element(parent, "LABEL", libelle + " (jj/mm/aa hh:mn) ");
  Champ(parent, prefixe + "Jour", ""); Element(parent, "SPAN", "/");
  Champ(parent, prefixe + "Mois", ""); Element(parent, "SPAN", "/");
  Champ(parent, prefixe + "An", ""); Element(parent, "SPAN", " ");
  Champ(parent, prefixe + "Heure", heure); Element(parent, "SPAN", ":");
  Champ(parent, prefixe + "Minute", minute); Element(parent, "SPAN", "  ");
}
function Valeur(id) { return document.getElementById(id).value; }
function LireBorne(prefixe, fin) {
  var j = Valeur(prefixe + "Jour"), m = Valeur(prefixe + "Mois"), a = Valeur(prefixe + "An");
  if (j === "" || m === "" || a === "") return null;
  return new Date(2000 + Nombre(a), Nombre(m) - 1, Nombre(j), Nombre(Valeur(prefixe + "Heure")),
    Nombre(Valeur(prefixe + "Minute")), fin ? 59 : 0, fin ? 999 : 0).getTime();
}
function Valider() {
  var pid = Valeur("filtrePid"), categorie = Valeur("filtreCategorie"), priorite = Valeur("filtrePriorite");
  var debut = LireBorne("debut", false), fin = LireBorne("fin", true);
  var retenus = [];
  for (var i = 0; i < Evenements.length; i++) {
    var e = Evenements[i];
    if (pid !== "" && e.pid !== pid) continue;
    if (categorie !== "" && e.categorie !== categorie) continue;
    if (priorite !== "" && e.priorite !== priorite) continue;
    if (debut !== null && e.instant < debut) continue;
    if (fin !== null && e.instant > fin) continue;
    retenus.push(e);
  }
  retenus.sort(function (a, b) { return (b.instant - a.instant) || (a.ordre - b.ordre); });
  var zone = document.getElementById("liste");
  while (zone.firstChild) zone.removeChild(zone.firstChild);
  Element(zone, "P", "Liste des évènements correspondants aux filtres appliqués :");
  var table = Element(zone, "TABLE"), ligne = Element(table, "TR");
  var titres = ["ProcessID", "Catégorie", "Priorité", "Description", "Detail", "Date", "Heure"];
  for (var k = 0; k < titres.length; k++) Element(ligne, "TH", titres[k]);
  var couleur = "#F3F3F3", precedent = null;
  for (var n = 0; n < retenus.length; n++) {
    var r = retenus[n], cle = r.date + " " + r.heure;
    if (cle !== precedent) { couleur = couleur === "#FFFFFF" ? "#F3F3F3" : "#FFFFFF"; precedent = cle; }
    ligne = Element(table, "TR"); ligne.style.backgroundColor = couleur;
    var valeurs = [r.pid, r.categorie, r.priorite, r.infos, r.detail, r.date, r.heure];
    for (var c = 0; c < valeurs.length; c++) Element(ligne, "TD", valeurs[c]);
  }
}
window.onload = function () {
  var zone = document.getElementById("filtres");
  Element(zone, "P", "Choisissez les filtres à appliquer sur les évènements du journal :");
  var groupe = Element(zone, "FIELDSET");
  Liste(groupe, "ProcessID", "filtrePid", "pid");
  Liste(groupe, "Catégorie", "filtreCategorie", "categorie");
  Liste(groupe, "Priorité", "filtrePriorite", "priorite");
  Element(groupe, "BR");
  Borne(groupe, "Début", "debut", "0", "00");
  Borne(groupe, "Fin", "fin", "23", "59");
  var bouton = Element(groupe, "BUTTON", "Valider"); bouton.type = "button"; bouton.onclick = Valider;
  Valider();
};
</SCRIPT>
</HEAD>
<BODY>
<NOSCRIPT>Pour afficher le journal d'évènements vous devez activer le Javascript.</NOSCRIPT>
<DIV id="filtres"></DIV>
<DIV id="liste"></DIV>
)PAGE";

}  // namespace

// Builds the start of the journal in one pass over ModelePage. The template defines
// AjouterEvenement in its head, so the function exists before the browser runs the first entry
// line. Its parameter order (process, category, priority, infos, detail, date, time) is what each
// entry has to follow, and a change on one side needs the same change on the other.
QByteArray ModelePageJournalHTML() {
  // The three bytes EF BB BF are the UTF-8 byte-order mark and must come before everything else;
  // the template holds accented text, and its META charset names the same encoding.
  QByteArray page("\xEF\xBB\xBF");
  // The walk ends at the terminating NUL, so the template must not contain a zero byte. Copying
  // byte by byte keeps accented characters whole, because no byte of a multi-byte UTF-8 sequence
  // equals a line feed.
  for (const char* c = ModelePage; *c; ++c) {
    // The carriage return goes in before the line feed is copied: "AB" and a line feed, 3 bytes,
    // become 4 bytes ending in CR LF. The template must keep bare line feeds, since a CR LF
    // already there would come out as CR CR LF.
    if (*c == '\n') page += '\r';
    page += *c;
  }
  return page;
}
