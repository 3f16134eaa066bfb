import type { ReactNode } from 'react'
import { useTranslation } from 'react-i18next'
import { Button } from '@/components/ui/button'
import {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
} from '@/components/ui/dialog'

interface WorktreeDialogFrameProps {
  open: boolean
  onOpenChange: (open: boolean) => void
  className: string
  title: string
  description: string
  /** The action button's text, and its text while the action runs. */
  actionLabel: string
  busyLabel: string
  busy: boolean
  onAction: () => void
  children: ReactNode
}

/** The worktree dialogs' common frame: header, body, and Cancel beside one action. */
export function WorktreeDialogFrame({
  open,
  onOpenChange,
  className,
  title,
  description,
  actionLabel,
  busyLabel,
  busy,
  onAction,
  children,
}: WorktreeDialogFrameProps) {
  const { t } = useTranslation()
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent className={className}>
        <DialogHeader>
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {children}
        <DialogFooter>
          <Button variant="outline" disabled={busy} onClick={() => onOpenChange(false)}>
            {t('worktree.cancel')}
          </Button>
          <Button disabled={busy} onClick={onAction}>
            {busy ? busyLabel : actionLabel}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  )
}
