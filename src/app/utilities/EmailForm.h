#pragma once

#include <QString>

// The contact form's fields as the mail endpoint takes them.
struct EmailForm {
    QString name;
    QString phone;
    QString country;
    QString email;
    QString subject;
    QString mssg;
};
