import { toast } from 'sonner'

/** Toasts take one already translated text. */
export const showToast = {
  success: (text: string) => toast.success(text),
  error: (text: string) => toast.error(text),
  warning: (text: string) => toast.warning(text),
}
