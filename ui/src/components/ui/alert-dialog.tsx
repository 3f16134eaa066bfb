import * as DialogPrimitive from '@radix-ui/react-dialog'
import { TriangleAlertIcon } from 'lucide-react'
import type { ComponentProps, ReactNode } from 'react'
import { mergeClasses } from '@/lib/merge-classes'
import { Button } from './button'
import { DialogOverlay, DialogPortal, DialogTitle } from './dialog'

export {
  Dialog as AlertDialog,
  DialogDescription as AlertDialogDescription,
  DialogFooter as AlertDialogFooter,
  DialogHeader as AlertDialogHeader,
} from './dialog'

const CANCEL_SLOT = 'alert-dialog-cancel'

/**
 * A question before a destructive action: announced as an alert, closed only by an answer or
 * Escape (a press outside does not answer it), and opened with Cancel focused, so that a reflex
 * Enter keeps everything.
 */
export function AlertDialogContent({
  className,
  ...props
}: ComponentProps<typeof DialogPrimitive.Content>) {
  return (
    <DialogPortal>
      <DialogOverlay />
      <DialogPrimitive.Content
        role="alertdialog"
        data-slot="alert-dialog-content"
        className={mergeClasses(
          'bg-background data-[state=open]:animate-in data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=open]:fade-in-0 data-[state=closed]:zoom-out-95 data-[state=open]:zoom-in-95 fixed top-[50%] left-[50%] z-50 grid w-full max-w-[calc(100%-2rem)] translate-x-[-50%] translate-y-[-50%] gap-4 rounded-lg border p-6 shadow-lg outline-none sm:max-w-lg',
          className,
        )}
        onPointerDownOutside={(event) => event.preventDefault()}
        onOpenAutoFocus={(event) => {
          event.preventDefault()
          const content = event.target as HTMLElement
          content.querySelector<HTMLElement>(`[data-slot="${CANCEL_SLOT}"]`)?.focus()
        }}
        {...props}
      />
    </DialogPortal>
  )
}

/** The question's title, in the destructive colour behind a warning sign. */
export function AlertDialogTitle({ children }: { children: ReactNode }) {
  return (
    <DialogTitle className="text-destructive flex items-center gap-2">
      <TriangleAlertIcon className="size-5" />
      {children}
    </DialogTitle>
  )
}

/** The answer that keeps everything; focused when the question opens. */
export function AlertDialogCancel(props: ComponentProps<typeof Button>) {
  return (
    <DialogPrimitive.Close asChild>
      <Button data-slot={CANCEL_SLOT} variant="outline" {...props} />
    </DialogPrimitive.Close>
  )
}

/** The destructive answer, styled as such. */
export function AlertDialogAction(props: ComponentProps<typeof Button>) {
  return <Button data-slot="alert-dialog-action" variant="destructive" {...props} />
}
