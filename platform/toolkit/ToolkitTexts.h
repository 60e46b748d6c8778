#pragma once

#include <QString>

// The toolkit's own texts, such as the standard button captions, in the
// user's language: looked up like every text the toolkit loads for itself.
QString ToolkitText(const QString& text);
