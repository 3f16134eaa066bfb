/** A text as a sentence quotes a name or an error: between a first-strong isolate and its end. */
export const isolated = (text: string) => `\u2068${text}\u2069`
