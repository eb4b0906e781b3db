#pragma once

#include "platform/DisplayNode.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DisplayEvent;
class Event;
class InputField;
class KineticScroller;
class PhpUtility;
class PointerEvent;
class Symbol;
class TextField;
class Tween;

// The full-window contact page: the title, the company's description, postal address and phone
// buttons, and a mail form (name, country with suggestions from the country list, email, phone,
// subject, message) sent to the content server, whose answer shows under the form. Its texts come from
// the packaged "contact.xml", read at the first opening in a run. Everything but the white background
// scrolls. The close button raises "Close Screen"; the page never removes itself.
class ContactScreen : public DisplayNode {
    Q_OBJECT
public:
    static constexpr double DESIGN_WIDTH = 540;
    static constexpr double DESIGN_HEIGHT = 960;
    static constexpr double MESSAGE_SECONDS = 3;
    static constexpr double FADE_SECONDS = 1;
    static inline const QString THANK_YOU =
        QStringLiteral("Thank you for contacting us.  We'll get back to you soon.");
    static inline const QString ISSUE = QStringLiteral("We encoutered an issue. Please try again later.");

    ContactScreen();
    ~ContactScreen() override;

    // The contact page texts this page shows; empty until "contact.xml" has been read.
    QVariantMap contact;

    Symbol* screenHolder;
    Symbol* closeBtn;
    Symbol* hero = nullptr;
    Symbol* nameField = nullptr;
    Symbol* countryField = nullptr;
    Symbol* emailField = nullptr;
    Symbol* phoneField = nullptr;
    Symbol* subjectField = nullptr;
    Symbol* messageField = nullptr;
    Symbol* btnSubmit = nullptr;
    TextField* mssgTxt = nullptr;
    DisplayNode* rowHolder = nullptr;
    QList<Symbol*> rows;
    // The country entries of the last match, in list order.
    QStringList candidates;
    // The country query, in lower case.
    QString word;
    KineticScroller* scroller = nullptr;
    bool SUBMIT_ACTIVE = true;

    static InputField* inputOf(Symbol* field);
    // The six fields in the order name, email, phone, subject, message, country.
    QList<Symbol*> fields() const;

    void ShowContact();
    void GoSearch();
    void CreateRows();
    void ClearRows();
    void onSubmit(PointerEvent& e);
    void onEmailSent(Event& e);
    void onClose(PointerEvent& e);

private:
    void onContactLoaded(Event& e);
    void showTitle();
    void showDescription();
    void showHero();
    void showForm();
    void setLabel(Symbol* field, const QString& html);
    double fontSize(double designSize) const;
    QString sized(double designSize, const QString& html) const;

    void onShowField(DisplayEvent& e);
    void onDetectSearch(DisplayEvent& e);
    void onRowClicked(PointerEvent& e);
    void onDialPhone(PointerEvent& e);
    void slideHolderTo(double y, double seconds);
    void dimOtherFields(double alpha);

    bool validateForm();
    void showMessage(const QString& text, bool fades);
    void sendForm();
    void onEmailFailed();
    void stopWaitingForAnswer();
    void setSubmitActive(bool active);

    double m_width;
    double m_height;
    double m_unitX;
    double m_unitY;
    Symbol* m_whiteBack;
    QPointer<Tween> m_messageFade;
    // The client whose answer the page waits for.
    QPointer<PhpUtility> m_client;
};
