/*
 * Holds the wizard window's whole design as one constant table, which the form's constructor walks
 * to create each window. Row positions count from the panel or page that holds the control, so
 * each page's heading can sit at 16, 16. Order carries meaning: rows become child windows in
 * sequence, radio buttons in adjacent rows form one group, and a page's place in the list is its
 * index. The form finds its controls by the names given here, so a row renamed only in this table
 * leaves the form with a null handle for that control.
 */
#include "app/window/form_layout.h"

namespace app {

namespace {

using K = ControlKind;

// The table reads like the form's design: one control a line.
// clang-format off
const FormLayout kLayout = {
    L"Programma - Setup",
    535, 392,
    {L"JvSpeedBar1", 0, 352, 535, 40},
    {L"Image1", 0, 0, 129, 352},
    {L"Notebook1", 129, 0, 406, 352},
    {
        // btNEXT is the last child: it lies over btFINISH in the same place.
        {K::kPushButton, L"btFINISH", 456, 8, 75, 25, L"Voltooien", kPlain, 2},
        {K::kPushButton, L"btCANCEL", 8, 8, 75, 25, L"&Annuleer", kPlain, 0},
        {K::kPushButton, L"btNEXT", 456, 8, 75, 25, L"Volgende >", kPlain, 1},
    },
    {
        {L"SelectTaal", {
            {K::kLabel, L"Label1", 16, 64, 57, 13, L"Kies uw taal", kPlain, kNoTabOrder},
            {K::kLabel, L"Label22", 16, 16, 116, 16, L"Programma Setup", kHeadingFont, kNoTabOrder},
            {K::kRadioButton, L"rbNEDERLANDS", 32, 96, 113, 17, L"Nederlands", kSelected | kTabStop, 0},
            {K::kRadioButton, L"rbFRANS", 32, 120, 113, 17, L"Français", kPlain, 1},
        }},
        {L"Start", {
            {K::kLabel, L"Label2", 16, 16, 244, 16, L"Welkom bij het installatie programma ", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label3", 16, 64, 377, 33, L"Deze routine zal het bestelprogramma op uw computer installeren. Kies voor Volgende om door te gaan.", kFixedBox, kNoTabOrder},
            {K::kLabel, L"Label4", 16, 304, 377, 33, L"WAARSCHUWING: Dit programma is beschermd door auteursrechten en internationale verdragen.", kFixedBox, kNoTabOrder},
        }},
        {L"Locatie", {
            {K::kLabel, L"Label5", 16, 16, 47, 16, L"Locatie", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label6", 16, 64, 315, 13, L"Selecteer een schijf waarop u het programma wenst te installeren", kPlain, kNoTabOrder},
            {K::kDriveCombo, L"InstallDrive", 16, 96, 313, 22, L"", kPlain, 0},
        }},
        {L"ProxySettings", {
            {K::kLabel, L"Label18", 16, 16, 116, 16, L"Proxy Instellingen", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label19", 16, 64, 385, 41, L"Het installatie programma zal de nodige componenten downloaden en installeren.", kFixedBox, kNoTabOrder},
            {K::kLabel, L"Label20", 16, 232, 28, 13, L"Adres", kPlain, kNoTabOrder},
            {K::kLabel, L"Label21", 16, 256, 26, 13, L"Poort", kPlain, kNoTabOrder},
            {K::kLabel, L"Label23", 16, 112, 363, 41, L"Het installatie programma vereist hiervoor toegang tot het internet .  Schakel eventueel uw firewall programma uit.", kFixedBox | kRedText, kNoTabOrder},
            {K::kLabel, L"Label24", 16, 160, 369, 41, L"Indien u over een proxyserver beschikt kan u hier de gegevens ingeven.", kFixedBox, kNoTabOrder},
            {K::kCheckBox, L"PROXY_USE", 16, 200, 217, 17, L"Een proxyserver gebruiken", kPlain, 0},
            {K::kEdit, L"PROXY_SERVER", 56, 232, 321, 21, L"", kPlain, 1},
            {K::kIntegerEdit, L"PROXY_POORT", 56, 256, 49, 21, L"", kPlain, 2},
        }},
        {L"InstallMain", {
            {K::kLabel, L"Label14", 16, 16, 80, 16, L"Vooruitgang", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label15", 16, 64, 84, 13, L"Even geduld aub.", kPlain, kNoTabOrder},
            {K::kLabel, L"Label16", 16, 96, 260, 13, L"De componenten worden gedownload en geïnstalleerd", kPlain, kNoTabOrder},
            {K::kProgressBar, L"ProgressBar", 16, 128, 369, 17, L"", kPlain, kNoTabOrder},
        }},
        {L"Data", {
            {K::kLabel, L"Label9", 16, 16, 135, 16, L"Gegevens installeren", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label10", 64, 120, 279, 33, L"De gegevens zijn aanwezig of  staan op een andere PC/Server", kFixedBox, kNoTabOrder},
            {K::kLabel, L"Label11", 64, 72, 181, 13, L"Installeer een leeg gegevens bestand", kPlain, kNoTabOrder},
            {K::kLabel, L"Label12", 16, 264, 124, 13, L"Locatie voor de gegevens", kPlain, kNoTabOrder},
            {K::kRadioButton, L"rbSERVER", 40, 48, 345, 17, L"Installeer de gegevens op de PC", kSelected | kTabStop, 0},
            {K::kRadioButton, L"rbWORKSTATION", 40, 96, 353, 17, L"Installeer GEEN gegevens.", kPlain, 1},
            {K::kDirectoryEdit, L"GegevensLocatie", 16, 288, 377, 21, L"GegevensLocatie", kPlain, 2},
        }},
        {L"InstallData", {
            {K::kLabel, L"Label17", 16, 16, 137, 16, L"Gegevens Installeren", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label25", 16, 64, 80, 13, L"Even geduld aub", kPlain, kNoTabOrder},
            {K::kLabel, L"Label26", 16, 96, 166, 13, L"De gegevens worden geïnstalleerd", kPlain, kNoTabOrder},
        }},
        {L"Einde", {
            {K::kLabel, L"Label7", 16, 16, 121, 16, L"Installatie voltooid", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label8", 16, 64, 377, 57, L"Deze routine heeft met succes het bestelprogramma op uw computer geïnstalleerd. Klik op Voltooien om af te sluiten.", kFixedBox, kNoTabOrder},
        }},
        {L"Abort", {
            {K::kLabel, L"Label27", 16, 16, 164, 16, L"Installatie is niet voltooid", kHeadingFont, kNoTabOrder},
            {K::kLabel, L"Label28", 16, 64, 361, 33, L"Het programma is niet succesvol geïnstalleerd op uw PC. Het progamma zal mogelijk niet correct werken.", kFixedBox, kNoTabOrder},
            {K::kLabel, L"Label29", 16, 184, 0, 13, L"Neem contact op met Ferolin indien het probleem zich blijft voordoen.", kPlain, kNoTabOrder},
            {K::kLabel, L"Label30", 16, 112, 172, 13, L"Voer de installatie later opnieuw uit.", kWrapToWidth, kNoTabOrder},
        }},
    },
    5,
};
// clang-format on

}  // namespace

// Hands out a reference to the one table, which lives as long as the program. Its vectors are
// filled at start-up, so a static initialiser in another source file must not call this: the table
// may not be built yet. The areas must tile the client area by hand, as nothing computes them: 129
// + 406 gives the width 535, and 352 + 40 the height 392. Pages count from 0, so the stored index
// 5 is Data. Label29 can carry width 0 because a label without kFixedBox or kWrapToWidth is
// measured when it is created.
const FormLayout& MainFormLayout() { return kLayout; }

}  // namespace app
